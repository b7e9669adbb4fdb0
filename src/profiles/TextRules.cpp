/*
 * Byte-level text helpers for reading stored profile data: integer parsing that saturates like
 * _wtoi, cutting UTF-8 text to a UTF-16 unit budget, ASCII case-blind comparison and trimming of
 * white space. None of them keeps state. CutToUtf16Units relies on SequenceLength to step over
 * whole UTF-8 sequences.
 */
#include "profiles/TextRules.h"

#include <climits>
#include <cstdint>

namespace r931 {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c) {
  // Only A to Z are shifted, so bytes at or above 0x80 (UTF-8 parts) must match exactly.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there
// starts none (stray continuation, overlong form, surrogate, beyond U+10FFFF).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
    minimum = 0x10000;
  } else
    return 0;
  // A sequence cut off by the end of the text counts as invalid, so its lead byte is kept on its
  // own.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(c)) return 0;
    code = (code << 6) | (c & 0x3Fu);
  }
  // Example: C0 80 decodes to 0, below the 0x80 minimum, so it is overlong and gives 0. ED A0 80
  // decodes to 0xD800, a surrogate, and also gives 0.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

int ParseIntLikeWtoi(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate the magnitude, saturating one past INT_MAX so that INT_MIN
  // still comes out exactly.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // This keeps the long long from overflowing on long digit runs. "99999999999" stops at
    // 2147483648, which gives INT_MAX, or INT_MIN with a minus sign.
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (negative) return static_cast<int>(-magnitude);  // -kLimit is INT_MIN
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::string CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = SequenceLength(text, at);
    // An invalid byte moves one byte and costs one unit. A 4-byte character costs two units. With
    // maxUnits 3, "ab" followed by an emoji stops after "ab", because 2 + 2 > 3.
    const std::size_t step = length == 0 ? 1 : length;
    const std::size_t width = length == 4 ? 2 : 1;
    if (units + width > maxUnits) break;
    units += width;
    at += step;
  }
  // The cut falls only between whole sequences, because `at` moves by a sequence's full length.
  return std::string(text.substr(0, at));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace r931
