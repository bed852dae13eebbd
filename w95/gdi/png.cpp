// PNG pictures of surfaces: 8-bit RGB, one IDAT chunk, deflated with the system's zlib.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "w95/gdi/internal.h"

namespace w95::gdi {

namespace {

void Put32(std::vector<BYTE>& out, std::uint32_t v) {
    out.push_back(static_cast<BYTE>(v >> 24));
    out.push_back(static_cast<BYTE>(v >> 16));
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<BYTE> EncodePng(const Surface& s) {
    std::vector<BYTE> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<BYTE> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(s.width));
    Put32(ihdr, static_cast<std::uint32_t>(s.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter method, no interlace
    Chunk(out, "IHDR", ihdr);
    // Rows with filter "sub", which suits large areas of one colour.
    std::vector<BYTE> raw;
    raw.reserve(std::size_t(s.height) * (1 + 3 * std::size_t(s.width)));
    for (int y = 0; y < s.height; ++y) {
        raw.push_back(1);
        std::uint32_t prev = 0;
        for (int x = 0; x < s.width; ++x) {
            std::uint32_t p = s.at(x, y);
            raw.push_back(static_cast<BYTE>(((p >> 16) - (prev >> 16)) & 0xFF));
            raw.push_back(static_cast<BYTE>(((p >> 8) - (prev >> 8)) & 0xFF));
            raw.push_back(static_cast<BYTE>((p - prev) & 0xFF));
            prev = p;
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<BYTE> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    z.resize(size);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const Surface& s, const std::string& path, std::string* error) {
    std::vector<BYTE> png = EncodePng(s);
    if (png.empty()) {
        if (error) *error = "cannot compress the picture";
        return false;
    }
    // A complete new file, then replace: a picture is never left half written.
    std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f ||
            !f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size())) ||
            !f.flush()) {
            if (error) *error = "cannot write " + path;
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = "cannot write " + path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace w95::gdi
