#pragma once

// Diagnostic texts for developers ("配置文件丢失", "文件打开失败", ...): one
// line each on standard error, the program's only debug output.

#include <string_view>

namespace r931 {

void Trace(std::string_view text);

// Whether Trace writes anything; on from the start, so that a test sees the
// lines of the code it drives. Both programs write to a terminal their user
// reads, and turn the lines off unless asked for them: by "--verbose" or by
// kTraceVariable set to "1" (for the tests and benchmarks that read them).
void ShowTraces(bool shown);

inline constexpr const char* kTraceVariable = "R931_TRACE";

// Whether kTraceVariable's value (null when unset) asks for the lines.
bool TraceVariableAsks(const char* value);

}  // namespace r931
