#pragma once

// The skin's language files ("lan_en.xml", "lan_cn.xml") without Qt: a
// <Language> element whose <Text key="..." value="..."/> children name every
// user-visible text. Only that shape is read; the five predefined entities
// and numeric character references are decoded.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace r931::ctl {

class LanguageTexts {
 public:
  // Nothing when the file cannot be read or holds no <Language> element;
  // error then says why.
  static std::optional<LanguageTexts> Load(const std::filesystem::path& file, std::string* error);
  static std::optional<LanguageTexts> Parse(std::string_view xml, std::string* error);

  // The text of key; the key itself when the file does not name it.
  std::string resolve(std::string_view key) const;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

// The language file of a skin folder: "lan_en.xml" or "lan_cn.xml".
std::string LanguageFileName(bool chinese);

}  // namespace r931::ctl
