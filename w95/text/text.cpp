// CharUpperA, CharLowerA and lstrcmpiA over the code-page-1252 case table.
#include "w95/text/text.h"

#include "w95/text/ansi_case.h"

namespace w95 {

namespace {

template <char (*Convert)(char)> LPSTR ConvertCase(LPSTR lpsz) {
    const auto value = reinterpret_cast<ULONG_PTR>(lpsz);
    if ((value >> 16) == 0)
        return reinterpret_cast<LPSTR>(
            static_cast<ULONG_PTR>(static_cast<unsigned char>(Convert(static_cast<char>(value & 0xFF)))));
    for (char* p = lpsz; *p; ++p)
        *p = Convert(*p);
    return lpsz;
}

char Upper(char c) {
    return text::AnsiUpper(c);
}
char Lower(char c) {
    return text::AnsiLower(c);
}

} // namespace

LPSTR CharUpperA(LPSTR lpsz) {
    return ConvertCase<Upper>(lpsz);
}

LPSTR CharLowerA(LPSTR lpsz) {
    return ConvertCase<Lower>(lpsz);
}

int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
    return text::AnsiCompareNoCase(lpString1 ? lpString1 : "", lpString2 ? lpString2 : "");
}

} // namespace w95
