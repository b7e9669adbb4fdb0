/*
 * Scans the format once, left to right, copying it into a new string and interpreting only
 * two-character sequences that start with a percent sign.
 */
#include "ui/TextFormat.h"

namespace r931 {

QString FormatIntText(const QString& format, long long value) {
  QString out;
  out.reserve(format.size() + 20);
  bool substituted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    // A percent sign as the last character is copied as it is, so "50%" stays "50%".
    if (c != QLatin1Char('%') || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const QChar next = format[i + 1];
    if (next == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
    } else if (!substituted &&
               (next == QLatin1Char('d') || next == QLatin1Char('i') || next == QLatin1Char('u'))) {
      out += QString::number(value);
      substituted = true;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace r931
