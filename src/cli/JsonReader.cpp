/*
 * Parses a whole JSON text into a Json tree by recursive descent. document() reads one value and
 * then requires that only whitespace remains. value() picks a branch from the first character, and
 * containers call back into value() with the depth one higher. Any failure returns false at once,
 * and ReadJson then gives nothing, never a partly filled tree.
 */
#include "cli/JsonReader.h"

#include <charconv>
#include <limits>
#include <utility>

namespace r931::ctl {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool document(Json& out) {
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == text_.size();
  }

 private:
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

  // `depth`: the arrays and objects around the value.
  bool value(Json& out, int depth) {
    skipSpace();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    // Top level is depth 0, so containers may open at depths 0 through 7: the eighth nested one is
    // allowed and a ninth is refused before recursing.
    if ((c == '{' || c == '[') && depth == kJsonMaxNesting) return false;
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.kind = Json::Kind::String;
      return string(out.text);
    }
    // null leaves out at its default kind, Null, since every caller passes a freshly made Json.
    if (word("null")) return true;
    if (word("true") || word("false")) {
      out.kind = Json::Kind::Bool;
      // Both words end in 'e'; only "true" has a 'u' before it.
      out.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';  // "true", not "false"
      return true;
    }
    out.kind = Json::Kind::Number;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + text_.size(), out.number);
    // Fails when there are no digits (a leading '+' included) or the value is beyond long long. A
    // fraction such as 1.5 reads as 1 and stops at '.', which the next check then refuses: the end
    // of the document or a ',' or closing bracket.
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
      // Names must be strings. A duplicate name is kept as a second member, and get() finds the
      // first.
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
      // A backslash as the last character leaves the string unterminated.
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
          // Needs four hex digits and at least one more character after them, the closing quote at
          // the earliest.
          if (at_ + 4 >= text_.size()) return false;
          const auto [end, error] =
              std::from_chars(text_.data() + at_ + 1, text_.data() + at_ + 5, code, 16);
          if (error != std::errc() || end != text_.data() + at_ + 5 || code >= 0x80) return false;
          out += static_cast<char>(code);  // FormatJson escapes control characters only
          // Moves to the last hex digit; the loop's ++at_ steps past it.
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

}  // namespace

// Linear search in document order. On a value that is not an object, members is empty and nothing
// is found.
const Json* Json::get(std::string_view key) const {
  for (const JsonMember& member : members)
    if (member.name == key) return &member.value;
  return nullptr;
}

std::optional<Json> ReadJson(std::string_view text) {
  Json root;
  if (!Reader(text).document(root)) return std::nullopt;
  return root;
}

bool JsonInt(const Json* v, int& out) {
  if (v == nullptr || v->kind != Json::Kind::Number) return false;
  // The reader stores long long, so a number such as 3000000000 is read but refused here.
  if (v->number < std::numeric_limits<int>::min() || v->number > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v->number);
  return true;
}

bool JsonText(const Json* v, std::string& out) {
  if (v == nullptr || v->kind != Json::Kind::String) return false;
  out = v->text;
  return true;
}

}  // namespace r931::ctl
