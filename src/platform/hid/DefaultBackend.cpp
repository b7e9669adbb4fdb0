#include "platform/hid/HidBackend.h"

namespace r931::hid {

std::unique_ptr<Backend> MakeDefaultBackend() { return nullptr; }

}  // namespace r931::hid
