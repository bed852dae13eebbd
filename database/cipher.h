// The database cipher: a seeded byte-substitution stream cipher, the password scrambling and the seed prefix
// that stands at the start of every enciphered file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bv {

inline constexpr std::uint32_t kPasswordScrambleKey = 0x6a4c13d7;
inline constexpr std::size_t kSeedPrefixSize = 8;

// The cipher's own pseudo-random generator (not the standard library's): s = s * 1103515245 + 12345,
// output (s / 65535) & 0x7FFF. The divisor is 65535.
class CipherRandom {
public:
    explicit CipherRandom(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ / 65535u) & 0x7FFFu;
    }

private:
    std::uint32_t state_;
};

// In memory only, 772 bytes: forward table F, inverse table I, key table K and the mode word (always 2).
struct CipherTable {
    std::uint8_t forward[256];
    std::uint8_t inverse[256];
    std::uint8_t key[256];
    std::uint32_t mode;
};
static_assert(sizeof(CipherTable) == 772);

// Builds the table from a seed. False when the generator does not yield a table within a bounded number of
// draws (reported by callers as error 28); no seed makes this loop for ever.
bool BuildCipherTable(CipherTable& table, std::uint32_t seed);

// Each record is a stream of its own: the state restarts from the key table for every call.
void EncipherRecord(const CipherTable& table, std::uint8_t* data, std::size_t size);
void DecipherRecord(const CipherTable& table, std::uint8_t* data, std::size_t size);

// XORs the 17-byte password field's bytes 0-15, as four little-endian words, with kPasswordScrambleKey and
// sets byte 16 to 0. Its own inverse.
void ScramblePassword(std::uint8_t* field);

// The 8 bytes in front of an enciphered file, formed from the seed and two filler values.
using SeedPrefix = std::array<std::uint8_t, kSeedPrefixSize>;
SeedPrefix MakeSeedPrefix(std::uint32_t seed, std::uint32_t filler2, std::uint32_t filler3);
std::uint32_t SeedFromPrefix(const std::uint8_t* prefix);

} // namespace bv
