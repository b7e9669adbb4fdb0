/*
 * Reads a language file into a map from text key to text. Load checks the size and reads the
 * bytes. Parse scans for <Text start tags, takes the key and value attributes from each, decodes
 * their references and stores the pair, a later equal key replacing an earlier one. resolve looks
 * a key up and gives the key itself back when it is absent.
 */
#include "cli/LanguageFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace r931::ctl {
namespace {

// The largest language file read: the shipped ones are a few dozen KiB.
constexpr std::uintmax_t kMaxFileSize = 4u << 20;

// Encodes one code point as one to four UTF-8 bytes, chosen by its range; 0x20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// An entity's text without '&' and ';'; nothing when it is not one.
std::optional<std::string> DecodeEntity(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "apos") return "'";
  if (name == "quot") return "\"";
  // Anything else must be a numeric reference: '#' and decimal digits, or '#x' or '#X' and hex
  // digits; "#x41" gives "A".
  if (name.size() < 2 || name.front() != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t code = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  // Refuses empty digits, trailing non-digits, zero and codes past 0x10FFFF. "#" alone already
  // failed the size check above, and "#x" fails here on its empty digits.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || code == 0 ||
      code > 0x10FFFF)
    return std::nullopt;
  std::string out;
  AppendUtf8(out, code);
  return out;
}

std::optional<std::string> Unescape(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    // An '&' with no ';' after it, or with a name DecodeEntity refuses, makes the whole text fail
    // rather than pass through as it is.
    const std::size_t end = raw.find(';', i);
    if (end == std::string_view::npos) return std::nullopt;
    auto decoded = DecodeEntity(raw.substr(i + 1, end - i - 1));
    if (!decoded) return std::nullopt;
    out += *decoded;
    // Jumps to the ';' so the loop's ++i resumes just after the reference.
    i = end;
  }
  return out;
}

// The value of attribute name in a start tag's text; nothing when absent.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  // An occurrence of name counts only when whitespace comes before it and '=' follows after
  // optional spaces or tabs, so "hotkey=" and "keys=" do not match "key". The value returned is
  // the raw text between matching quotes, not yet unescaped.
  std::size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' ||
                                       tag[at - 1] == '\n' || tag[at - 1] == '\r');
    std::size_t p = at + name.size();
    while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
    if (startsWord && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
      // Once a name with '=' is found, an unquoted or unterminated value ends the search; later
      // occurrences are not tried.
      if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
      const char quote = tag[p];
      const std::size_t end = tag.find(quote, p + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return tag.substr(p + 1, end - p - 1);
    }
    at += name.size();
  }
  return std::nullopt;
}

}  // namespace

std::optional<LanguageTexts> LanguageTexts::Parse(std::string_view xml, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<LanguageTexts> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  // Only the presence of "<Language" somewhere is checked; the <Text elements need not sit inside
  // it.
  if (xml.find("<Language") == std::string_view::npos) return fail("no <Language> element");
  LanguageTexts result;
  std::size_t at = 0;
  while ((at = xml.find("<Text", at)) != std::string_view::npos) {
    const std::size_t end = xml.find('>', at);
    if (end == std::string_view::npos) return fail("unterminated <Text> element");
    // The tag's text runs from after "<Text" to the first '>', so a self-closing tag's '/' is part
    // of it.
    const std::string_view tag = xml.substr(at + 5, end - at - 5);
    at = end;
    // An empty rest, as in "<Text>", passes this test but holds no attributes and is skipped
    // below.
    if (!tag.empty() && tag.front() != ' ' && tag.front() != '\t' && tag.front() != '\n' &&
        tag.front() != '/')
      continue;  // another element whose name starts with "Text"
    const auto key = Attribute(tag, "key");
    const auto value = Attribute(tag, "value");
    // A <Text> lacking either attribute is ignored, not an error.
    if (!key || !value) continue;
    auto decodedKey = Unescape(*key);
    auto decodedValue = Unescape(*value);
    if (!decodedKey || !decodedValue)
      return fail("bad character reference near \"" + std::string(*key) + "\"");
    result.texts_.insert_or_assign(std::move(*decodedKey), std::move(*decodedValue));
  }
  return result;
}

std::optional<LanguageTexts> LanguageTexts::Load(const std::filesystem::path& file,
                                                 std::string* error) {
  std::error_code code;
  const auto size = std::filesystem::file_size(file, code);
  // A missing file, an unreadable size and one over the limit all give the same message.
  if (code || size > kMaxFileSize) {
    if (error != nullptr) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a stream that could not be opened or read.
  if (!in) {
    if (error != nullptr) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::string why;
  auto texts = Parse(text.str(), &why);
  // Parse's reason is prefixed with the file's path.
  if (!texts && error != nullptr) *error = file.string() + ": " + why;
  return texts;
}

std::string LanguageTexts::resolve(std::string_view key) const {
  const auto found = texts_.find(key);
  // The map's transparent comparator lets the string_view key be looked up without first building
  // a string.
  return found != texts_.end() ? found->second : std::string(key);
}

std::string LanguageFileName(bool chinese) {
  return chinese ? "lan_cn.xml" : "lan_en.xml";
}

}  // namespace r931::ctl
