/*
 * Splits a name at its last underscore and reads the tail with an atoi-like parser that clamps to
 * the int range instead of wrapping.
 */
#include "app/SplitIndexedName.h"

#include <climits>

namespace r931 {

namespace {

int ReadDecimal(QStringView text) {
  qsizetype at = 0;
  while (at < text.size() && (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
    negative = text[at] == QLatin1Char('-');
    ++at;
  }
  long long value = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = text[at].unicode();
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
    // Clamped rather than wrapped: a name like "x_99999999999" must not
    // turn into a small or negative index.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  // Clamping to INT_MAX + 1 rather than INT_MAX lets "-2147483648" come out as exactly INT_MIN
  // after negation, while "+2147483648" is cut back to INT_MAX below.
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

bool SplitIndexedName(const QString& name, QString* prefix, int* number) {
  const qsizetype last = name.lastIndexOf(QLatin1Char('_'));
  if (last < 0) return false;
  // The prefix keeps the underscore. "x_" gives "x_" and 0, because an empty tail has no digits.
  if (prefix != nullptr) *prefix = name.left(last + 1);
  if (number != nullptr) *number = ReadDecimal(QStringView(name).mid(last + 1));
  return true;
}

}  // namespace r931
