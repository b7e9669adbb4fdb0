#include "base/Trace.h"

#include <cstdio>
#include <string>

namespace r931 {

void Trace(std::string_view text) {
  // One write per line, so lines from different threads do not interleave.
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace r931
