#include "cli/StatusJson.h"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace r931::ctl {
namespace {

struct JsonMember;

// A JSON value; numbers are kept as integers, which is all a status holds.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  long long number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<JsonMember> members;

  const Json* get(std::string_view key) const;
};

struct JsonMember {
  std::string name;
  Json value;
};

const Json* Json::get(std::string_view key) const {
  for (const JsonMember& member : members)
    if (member.name == key) return &member.value;
  return nullptr;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool document(Json& out) {
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == text_.size();
  }

 private:
  static constexpr int kMaxDepth = 8;

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool value(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    skipSpace();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.kind = Json::Kind::String;
      return string(out.text);
    }
    if (word("null")) return true;
    if (word("true") || word("false")) {
      out.kind = Json::Kind::Bool;
      out.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';  // "true", not "false"
      return true;
    }
    out.kind = Json::Kind::Number;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + text_.size(), out.number);
    if (error != std::errc()) return false;
    at_ = static_cast<std::size_t>(end - text_.data());
    return true;
  }

  bool object(Json& out, int depth) {
    out.kind = Json::Kind::Object;
    ++at_;
    if (take('}')) return true;
    do {
      std::string name;
      skipSpace();
      if (!string(name) || !take(':')) return false;
      Json member;
      if (!value(member, depth + 1)) return false;
      out.members.push_back({std::move(name), std::move(member)});
    } while (take(','));
    return take('}');
  }

  bool array(Json& out, int depth) {
    out.kind = Json::Kind::Array;
    ++at_;
    if (take(']')) return true;
    do {
      Json item;
      if (!value(item, depth + 1)) return false;
      out.items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  bool string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    for (++at_; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++at_ >= text_.size()) return false;
      switch (text_[at_]) {
        case '"':
        case '\\':
        case '/':
          out += text_[at_];
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          unsigned code = 0;
          if (at_ + 4 >= text_.size()) return false;
          const auto [end, error] =
              std::from_chars(text_.data() + at_ + 1, text_.data() + at_ + 5, code, 16);
          if (error != std::errc() || end != text_.data() + at_ + 5 || code >= 0x80) return false;
          out += static_cast<char>(code);  // FormatJson escapes control characters only
          at_ += 4;
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

bool Int(const Json* v, int& out) {
  if (v == nullptr || v->kind != Json::Kind::Number) return false;
  out = static_cast<int>(v->number);
  return true;
}

bool Text(const Json* v, std::string& out) {
  if (v == nullptr || v->kind != Json::Kind::String) return false;
  out = v->text;
  return true;
}

// "XX" hex digits at text[at..at+1].
bool HexByte(std::string_view text, std::size_t at, std::uint8_t& out) {
  if (at + 2 > text.size()) return false;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, out, 16);
  return error == std::errc() && end == text.data() + at + 2;
}

bool Stage(const Json& v, StageStatus& out) {
  std::string colour;
  return Int(v.get("dpi"), out.dpi) && Text(v.get("colour"), colour) && colour.size() == 7 &&
         colour[0] == '#' && HexByte(colour, 1, out.red) && HexByte(colour, 3, out.green) &&
         HexByte(colour, 5, out.blue);
}

bool Button(const Json& v, ButtonStatus& out) {
  std::string code;
  return Text(v.get("function"), out.function) && Text(v.get("key"), out.textKey) &&
         Text(v.get("code"), code) && code.size() == 8 && HexByte(code, 0, out.code.kind) &&
         HexByte(code, 3, out.code.param1) && HexByte(code, 6, out.code.param2);
}

}  // namespace

std::optional<MouseStatus> ParseStatusJson(std::string_view json) {
  Json root;
  if (!Reader(json).document(root) || root.kind != Json::Kind::Object) return std::nullopt;
  MouseStatus s;
  const Json* present = root.get("present");
  const Json* version = root.get("version");
  const Json* stages = root.get("stages");
  const Json* lighting = root.get("lighting");
  const Json* buttons = root.get("buttons");
  if (!Text(root.get("source"), s.source) || present == nullptr ||
      present->kind != Json::Kind::Bool || version == nullptr ||
      !Int(root.get("profile"), s.profile) || !Text(root.get("profileName"), s.profileName) ||
      !Int(root.get("activeStage"), s.activeStage) || !Text(root.get("reportRate"), s.reportRate) ||
      stages == nullptr || stages->items.size() != s.stages.size() || lighting == nullptr ||
      !Int(lighting->get("mode"), s.lightingMode) || !Int(lighting->get("level"), s.lightLevel) ||
      !Int(lighting->get("speed"), s.lightingSpeed) || buttons == nullptr ||
      buttons->items.size() != s.buttons.size())
    return std::nullopt;
  s.present = present->boolean;
  if (version->kind == Json::Kind::String) {
    std::uint16_t value = 0;
    const std::string& text = version->text;
    const auto [end, error] =
        text.size() == 6 ? std::from_chars(text.data() + 2, text.data() + 6, value, 16)
                         : std::from_chars_result{text.data(), std::errc::invalid_argument};
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    s.version = value;
  } else if (version->kind != Json::Kind::Null) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < s.stages.size(); ++i)
    if (!Stage(stages->items[i], s.stages[i])) return std::nullopt;
  for (std::size_t i = 0; i < s.buttons.size(); ++i)
    if (!Button(buttons->items[i], s.buttons[i])) return std::nullopt;
  return s;
}

}  // namespace r931::ctl
