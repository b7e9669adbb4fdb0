#pragma once

// One connection's line as it arrives on the control socket, in pieces of
// any size. A line is whole only with its LF, and is taken as it stands or
// not at all: a line cut at a CR, a NUL or the length limit would name
// another file or class (`EXPORT ~/notes` out of `EXPORT ~/notes\nx`), so
// those are refused with the reason to answer. Nothing after the LF is
// looked at: one line per connection.

#include <cstddef>
#include <string>
#include <string_view>

namespace r931 {

// Room for a whole path (IMPORT, EXPORT) or class name (RULE ADD) after its
// verb.
inline constexpr std::size_t kMaxControlLine = 8192;

inline constexpr const char* kRefusedLineBreak = "a line may not hold CR or NUL";

class ControlLineReader {
 public:
  enum class State { Reading, Complete, Refused };

  explicit ControlLineReader(std::size_t limit = kMaxControlLine) : limit_(limit) {}

  // Takes the bytes that arrived. Once complete or refused, takes no more.
  State feed(std::string_view bytes);
  State state() const { return state_; }
  // How many bytes it could take now: never more than the line, its LF.
  std::size_t room() const;
  // Complete: the line without its LF.
  const std::string& line() const { return line_; }
  // Refused: why, for the ERR answer.
  const std::string& refusal() const { return refusal_; }

 private:
  std::size_t limit_;
  State state_ = State::Reading;
  std::string line_;
  std::string refusal_;
};

}  // namespace r931
