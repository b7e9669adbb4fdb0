/*
 * Builds one line from pieces fed in any size: bytes accumulate until the LF completes it, while a
 * CR, a NUL or a byte beyond limit_ refuses it and empties it.
 */
#include "platform/instance/ControlLineReader.h"

namespace r931 {

ControlLineReader::State ControlLineReader::feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (state_ != State::Reading) break;
    if (byte == '\n') {
      state_ = State::Complete;
    } else if (byte == '\r' || byte == '\0') {
      state_ = State::Refused;
      refusal_ = kRefusedLineBreak;
    } else if (line_.size() == limit_) {
      state_ = State::Refused;
      refusal_ = "a line may not be longer than " + std::to_string(limit_) + " bytes";
    } else {
      line_.push_back(byte);
    }
  }
  if (state_ == State::Refused) line_.clear();
  return state_;
}

std::size_t ControlLineReader::room() const {
  // The LF counts too: with limit 4 and 3 bytes held, room is 2.
  return state_ == State::Reading ? limit_ + 1 - line_.size() : 0;
}

}  // namespace r931
