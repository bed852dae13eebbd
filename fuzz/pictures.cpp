// Fuzz target: the BMP and ICO readers (picture files come from the machine's drives).
#include <cstddef>
#include <cstdint>

#include "w95/gdi/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bmp = w95::gdi::ReadBmp(data, size);
    if (bmp && bmp->px.size() != static_cast<std::size_t>(bmp->width) * bmp->height) __builtin_trap();
    auto ico = w95::gdi::ReadIco(data, size, 32, 8);
    if (ico && ico->mask.width != ico->color.width) __builtin_trap();
    return 0;
}
