#pragma once

#include <QString>

namespace r931::pagenames {

// The decimal number between `prefix` and `suffix` in a control name
// ("ms_DPI3_slider" -> 3), compared without regard to case; -1 when the
// name has another form.
inline int IndexAfter(const QString& name, const QString& prefix, const QString& suffix = {}) {
  if (name.size() <= prefix.size() + suffix.size()) return -1;
  if (!name.startsWith(prefix, Qt::CaseInsensitive)) return -1;
  if (!name.endsWith(suffix, Qt::CaseInsensitive)) return -1;
  const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 4) return -1;
  for (const QChar c : digits) {
    if (!c.isDigit() || c.unicode() > '9') return -1;
  }
  return digits.toInt();
}

}  // namespace r931::pagenames
