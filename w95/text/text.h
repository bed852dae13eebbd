// Character case and comparison of ANSI strings (code page 1252).
#pragma once

#include "w95/types.h"

namespace w95 {

// With a string, converts it in place and returns it; with a single character in the low word of the
// argument (high word 0), returns that character converted in the low word.
LPSTR CharUpperA(LPSTR lpsz);
LPSTR CharLowerA(LPSTR lpsz);
// <0, 0 or >0 as `lpString1` sorts before, with or after `lpString2`, ignoring case. The comparison is of
// the upper-case forms character by character (Windows sorts by the locale's word order, which for the
// names this system compares gives the same equality).
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

} // namespace w95
