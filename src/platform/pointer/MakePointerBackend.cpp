#include <cstdlib>
#include <string_view>

#include "platform/pointer/GSettingsPointerBackend.h"
#include "platform/pointer/NullPointerBackend.h"
#include "platform/pointer/RecordingPointerBackend.h"

namespace r931 {

std::unique_ptr<PointerBackend> MakePointerBackend(const std::string& choice) {
  constexpr std::string_view kRecordPrefix = "record:";
  if (choice == "null") return std::make_unique<NullPointerBackend>();
  if (choice.starts_with(kRecordPrefix) && choice.size() > kRecordPrefix.size())
    return std::make_unique<RecordingPointerBackend>(choice.substr(kRecordPrefix.size()));
  if (choice.empty() || choice == "gsettings") {
    if (auto gsettings = GSettingsPointerBackend::Create()) return gsettings;
  }
  return std::make_unique<NullPointerBackend>();
}

std::unique_ptr<PointerBackend> MakePointerBackend() {
  const char* choice = std::getenv("R931_POINTER_BACKEND");
  return MakePointerBackend(choice != nullptr ? choice : "");
}

}  // namespace r931
