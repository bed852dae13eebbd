#include "database/cipher.h"

#include <cstring>

namespace bv {

namespace {

// Every 8-bit value turns up within about 3,000 draws for every seed tried (bits 16-23 of the state run
// through all values); the bound only guarantees that a hostile seed cannot hang a reader.
constexpr int kMaxDrawsPerStep = 1 << 16;

bool Draw(CipherRandom& rng, bool (*accept)(std::uint8_t, const CipherTable&), const CipherTable& t,
          std::uint8_t* out) {
    for (int i = 0; i < kMaxDrawsPerStep; ++i) {
        auto v = static_cast<std::uint8_t>(rng.Next() & 0xFF);
        if (accept(v, t)) {
            *out = v;
            return true;
        }
    }
    return false;
}

} // namespace

bool BuildCipherTable(CipherTable& table, std::uint32_t seed) {
    std::memset(table.forward, 0, sizeof table.forward);
    std::memset(table.inverse, 0, sizeof table.inverse);
    std::memset(table.key, 0, sizeof table.key);
    table.mode = 2;
    CipherRandom rng(seed);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t c = 0, d = 0;
        if (!Draw(
                rng, [](std::uint8_t v, const CipherTable& t) { return t.key[v] == 0; }, table, &c))
            return false;
        table.forward[i] = c;
        table.inverse[c] = static_cast<std::uint8_t>(i);
        if (!Draw(
                rng, [](std::uint8_t v, const CipherTable&) { return v != 0; }, table, &d))
            return false;
        table.key[c] = d;
    }
    return true;
}

void EncipherRecord(const CipherTable& table, std::uint8_t* data, std::size_t size) {
    std::uint8_t a = table.key[0];
    std::uint8_t b = table.key[a];
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t p = data[i];
        data[i] = table.forward[static_cast<std::uint8_t>(a + p)];
        a = static_cast<std::uint8_t>(a + table.key[b]);
        b = static_cast<std::uint8_t>(b + (p | 1));
    }
}

void DecipherRecord(const CipherTable& table, std::uint8_t* data, std::size_t size) {
    std::uint8_t a = table.key[0];
    std::uint8_t b = table.key[a];
    for (std::size_t i = 0; i < size; ++i) {
        auto p = static_cast<std::uint8_t>(table.inverse[data[i]] - a);
        data[i] = p;
        a = static_cast<std::uint8_t>(a + table.key[b]);
        b = static_cast<std::uint8_t>(b + (p | 1));
    }
}

void ScramblePassword(std::uint8_t* field) {
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            field[4 * w + i] ^= static_cast<std::uint8_t>(kPasswordScrambleKey >> (8 * i));
    field[16] = 0;
}

SeedPrefix MakeSeedPrefix(std::uint32_t seed, std::uint32_t r2, std::uint32_t r3) {
    auto byte = [](std::uint32_t v, int shift) { return static_cast<std::uint8_t>(v >> shift); };
    return {byte(r2, 0),   byte(seed, 16), byte(r2, 16),  byte(seed, 24),
            byte(seed, 0), byte(r3, 8),    byte(seed, 8), byte(r3, 24)};
}

std::uint32_t SeedFromPrefix(const std::uint8_t* prefix) {
    return static_cast<std::uint32_t>(prefix[4]) | static_cast<std::uint32_t>(prefix[6]) << 8 |
           static_cast<std::uint32_t>(prefix[1]) << 16 | static_cast<std::uint32_t>(prefix[3]) << 24;
}

} // namespace bv
