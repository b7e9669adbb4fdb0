#pragma once

#include <QString>

namespace r931 {

// Splits a control or menu-entry name at its last "_": `prefix` keeps the
// "_" and `number` is the rest read as a decimal integer the way the C
// library's atoi reads it (leading blanks and a sign allowed, reading stops
// at the first non-digit, no digits give 0; values beyond int are clamped).
// False, with both outputs untouched, when the name has no "_".
// "ms_key_3" gives "ms_key_" and 3.
bool SplitIndexedName(const QString& name, QString* prefix, int* number);

}  // namespace r931
