#pragma once

// Diagnostic texts for developers ("配置文件丢失", "文件打开失败", ...): one
// line each on standard error, the program's only debug output.

#include <string_view>

namespace r931 {

void Trace(std::string_view text);

// Whether Trace writes anything; on from the start. A program whose standard
// error belongs to its user (the command-line tool) turns the lines off
// unless asked for them.
void ShowTraces(bool shown);

}  // namespace r931
