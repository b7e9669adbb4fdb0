#pragma once

// Reads back the JSON that FormatJson writes, for r931ctl to take the
// running window's STATUS answer: only that shape is accepted, and anything
// else (another program on the socket, a cut-off line) gives nothing.

#include <optional>
#include <string_view>

#include "cli/MouseStatus.h"

namespace r931::ctl {

std::optional<MouseStatus> ParseStatusJson(std::string_view json);

}  // namespace r931::ctl
