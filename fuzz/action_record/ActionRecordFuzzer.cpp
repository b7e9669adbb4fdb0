// Feeds arbitrary text to the step record parser. Beyond not crashing, a
// record that parses has a name without a comma, and its normal form parses
// back to the same step.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "macros/MacroAction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  r931::MacroAction step;
  if (!r931::ParseActionRecord(text, step)) return 0;
  if (step.name.find(',') != std::string::npos) std::abort();
  r931::MacroAction again;
  if (!r931::ParseActionRecord(r931::FormatActionRecord(step), again) || !(again == step))
    std::abort();
  return 0;
}
