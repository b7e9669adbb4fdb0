// Bytes as a client of the control socket might send them, in pieces of any
// size: the line reader takes a line whole or refuses it, never cuts one and
// never holds more than the limit; a line it takes parses, and a line
// formatted from the parse parses the same.
//
// Input: a run of pieces, each a length byte (1 to 64) and then that many
// bytes; the same bytes go to a reader of the real limit and to one of 16,
// where the limit is reached often.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/instance/ControlLine.h"
#include "platform/instance/ControlLineReader.h"

namespace {

constexpr std::size_t kSmallLimit = 16;

void Check(bool holds) {
  if (!holds) std::abort();
}

// What the reader must have made of everything it was offered.
void CheckOutcome(const r931::ControlLineReader& reader, std::string_view offered,
                  std::size_t limit) {
  Check(reader.line().size() <= limit);
  const std::size_t end = offered.find('\n');
  const std::string_view before = offered.substr(0, end);
  const std::size_t bad = before.find_first_of(std::string_view("\r\0", 2));
  const bool tooLong = before.size() > limit;
  switch (reader.state()) {
    case r931::ControlLineReader::State::Reading:
      Check(end == std::string_view::npos && bad == std::string_view::npos && !tooLong);
      Check(reader.line() == before);
      Check(reader.room() == limit + 1 - before.size());
      return;
    case r931::ControlLineReader::State::Complete: {
      Check(end != std::string_view::npos && bad == std::string_view::npos && !tooLong);
      Check(reader.line() == before);
      Check(reader.room() == 0);
      const auto parsed = r931::ParseControlLine(reader.line());
      if (parsed && parsed->error.empty()) {
        Check(r931::ParseControlLine(r931::FormatControlLine(*parsed)) == parsed);
      }
      return;
    }
    case r931::ControlLineReader::State::Refused:
      Check(bad != std::string_view::npos || tooLong);
      Check(reader.line().empty() && !reader.refusal().empty() && reader.room() == 0);
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  r931::ControlLineReader reader;
  r931::ControlLineReader small(kSmallLimit);
  std::string offered;       // what the real reader was given
  std::string offeredSmall;  // and the small one
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t length = static_cast<std::uint8_t>(input[at]) % 64 + 1;
    const std::string_view piece = input.substr(at + 1, length);
    at += 1 + length;
    // As a connection reads: never more than the reader has room for.
    for (auto [r, given] : {std::pair{&reader, &offered}, std::pair{&small, &offeredSmall}}) {
      const std::string_view taken = piece.substr(0, r->room());
      r->feed(taken);
      given->append(taken);
    }
  }
  CheckOutcome(reader, offered, r931::kMaxControlLine);
  CheckOutcome(small, offeredSmall, kSmallLimit);
  return 0;
}
