#pragma once

// Text rules the stored INI files were written under: the C library's
// integer reading, case-blind matching of names, and the 260-unit buffers
// of the profile-string functions.

#include <cstddef>
#include <string>
#include <string_view>

namespace r931 {

// Longest value a read returns: a 260-unit buffer less its terminator.
inline constexpr std::size_t kProfileValueMaxUnits = 259;

// Reads an integer the way _wtoi does: leading white space, an optional
// sign, decimal digits, stopping at the first other character; no digits
// gives 0. Out-of-range values saturate to INT_MAX / INT_MIN, as the
// Windows C library's atoi family does (its long is 32 bits).
int ParseIntLikeWtoi(std::string_view text);

// Cuts UTF-8 text to at most `maxUnits` UTF-16 code units. A character
// outside the Basic Multilingual Plane counts two units and is never split;
// a byte that starts no valid UTF-8 sequence counts one unit and is kept.
std::string CutToUtf16Units(std::string_view text, std::size_t maxUnits);

// ASCII case-blind equality; the names compared (sections, keys, file
// names) are ASCII in every file the program writes.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Removes spaces, tabs and other ASCII white space at both ends.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace r931
