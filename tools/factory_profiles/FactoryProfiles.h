#pragma once

// The three factory profiles shipped beside the program as
// "msdevicedefault0.config" .. "msdevicedefault2.config": what a first start
// copies into the profile folder and what a reset restores.

#include <string>

#include "profiles/ProfileFile.h"

namespace r931 {

inline constexpr int kFactoryProfileCount = 3;

// The payload of factory profile `index` (0..2); zeros for other indexes.
ProfilePayload FactoryProfilePayload(int index);

// The file name and the whole file's bytes of factory profile `index`.
std::string FactoryProfileFileName(int index);
std::string FactoryProfileFile(int index);

}  // namespace r931
