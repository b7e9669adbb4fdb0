#include "base/Trace.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace r931 {

namespace {
std::atomic<bool> tracesShown{true};
}  // namespace

void ShowTraces(bool shown) {
  tracesShown.store(shown);
}

bool TraceVariableAsks(const char* value) {
  return value != nullptr && std::string_view(value) == "1";
}

void Trace(std::string_view text) {
  if (!tracesShown.load()) return;
  // One write per line, so lines from different threads do not interleave.
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace r931
