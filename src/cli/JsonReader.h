#pragma once

// A small JSON reader for the one-line answers of the running window (its
// STATUS and RULES): whole documents only, integers only (all the answers
// hold), nesting kept shallow. Anything else gives nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace r931::ctl {

// The most arrays and objects one document may hold inside each other; the
// answers need three, and a deeper one must not take the reader's stack.
inline constexpr int kJsonMaxNesting = 8;

struct JsonMember;

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  long long number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<JsonMember> members;

  // The member named `key` of an object, or nothing.
  const Json* get(std::string_view key) const;
};

struct JsonMember {
  std::string name;
  Json value;
};

std::optional<Json> ReadJson(std::string_view text);

// The number (or the text) at `v`, into `out`; false when `v` is missing,
// of another kind, or a number an int cannot hold.
bool JsonInt(const Json* v, int& out);
bool JsonText(const Json* v, std::string& out);

}  // namespace r931::ctl
