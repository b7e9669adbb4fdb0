#pragma once

#include <QString>

namespace r931 {

// Puts one integer into a language text used as a format: the first "%d"
// (or "%i", "%u") becomes `value` in decimal and "%%" becomes "%".
// Everything else, "%s" and stray "%" included, stays as written: the
// text never reaches a formatting function.
QString FormatIntText(const QString& format, long long value);

}  // namespace r931
