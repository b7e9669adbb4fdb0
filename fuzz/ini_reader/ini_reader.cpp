// Any bytes parse; serialising gives back exactly those bytes; reads never
// fail; a key written is then read back; every edit keeps the text parseable.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profiles/IniFile.h"
#include "profiles/TextRules.h"

// The steps share one file in sequence: each edit works on the text the earlier ones left, so the
// later reads depend on this order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto file = r931::IniFile::Parse(text);
  // Parse must keep every byte, including ones it cannot interpret, so that Serialize reproduces
  // the input exactly; any byte lost or added aborts.
  if (file.Serialize() != text) std::abort();

  for (const char* section : {"A", "MACROCOUNT", "PROFILENAME", "System"}) {
    for (const auto& key : file.KeyNames(section)) {
      const auto value = file.GetString(section, key, "");
      // Each stored value read back must already fit within kProfileValueMaxUnits UTF-16 units:
      // cutting it to that length must change nothing.
      if (r931::CutToUtf16Units(value, r931::kProfileValueMaxUnits) != value) std::abort();
      (void)file.GetInt(section, key, 0);
    }
  }

  if (!file.SetString("A", "k", "written")) std::abort();
  // Written as "A"/"k" and read as "a"/"K", so the lookup must ignore case in both section and
  // key.
  if (file.GetString("a", "K", "missing") != "written") std::abort();
  if (r931::IniFile::Parse(file.Serialize()).GetString("A", "k", "") != "written") std::abort();

  // Replacing a section must leave the key written in section A intact; both are checked after
  // reparsing below.
  if (!file.ReplaceSection("PROFILENAME", {{"0", "x"}, {"1", "y"}})) std::abort();
  const auto reparsed = r931::IniFile::Parse(file.Serialize());
  if (reparsed.GetString("PROFILENAME", "1", "") != "y") std::abort();
  if (reparsed.GetString("A", "k", "") != "written") std::abort();

  // DeleteKey and DeleteSection return nothing to check, so the lookups that follow prove the key
  // and the section are gone.
  file.DeleteKey("A", "k");
  if (file.Value("A", "k")) std::abort();
  file.DeleteSection("PROFILENAME");
  if (file.HasSection("PROFILENAME")) std::abort();
  return 0;
}
