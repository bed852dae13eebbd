#include "database/cipher.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace bv {
namespace {

TEST(CipherTable, IsAPermutationWithItsInverseAndNonZeroKeys) {
    for (std::uint32_t seed : {0u, 1u, 32767u, 0x12345678u, 0xFFFFFFFFu}) {
        CipherTable t;
        ASSERT_TRUE(BuildCipherTable(t, seed)) << seed;
        EXPECT_EQ(t.mode, 2u);
        std::vector<int> seen(256, 0);
        for (int i = 0; i < 256; ++i) {
            ++seen[t.forward[i]];
            EXPECT_EQ(t.inverse[t.forward[i]], i);
            EXPECT_NE(t.key[i], 0) << "seed " << seed << " key " << i;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
    }
}

TEST(CipherRandom, DividesTheStateBy65535) {
    // A step that lands on the state 65535 * 40000 yields 40000 (& 0x7FFF); a division by 65536 gives 39999.
    const std::uint32_t target = 65535u * 40000u;
    std::uint32_t inverse = 1; // of the odd multiplier, modulo 2^32 (Newton's iteration)
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - 1103515245u * inverse;
    CipherRandom r((target - 12345u) * inverse);
    EXPECT_EQ(r.Next(), 40000u & 0x7FFFu);
    EXPECT_EQ(CipherRandom(0).Next(), 0u); // 12345 / 65535
}

TEST(Cipher, RoundTripsAndRestartsPerRecord) {
    CipherTable t;
    ASSERT_TRUE(BuildCipherTable(t, 4242));
    std::vector<std::uint8_t> plain(470);
    std::iota(plain.begin(), plain.end(), 0);
    auto once = plain;
    EncipherRecord(t, once.data(), once.size());
    EXPECT_NE(once, plain);
    auto twice = plain;
    EncipherRecord(t, twice.data(), twice.size());
    EXPECT_EQ(once, twice);
    DecipherRecord(t, once.data(), once.size());
    EXPECT_EQ(once, plain);
}

TEST(ScramblePassword, EmptyPasswordBecomesTheKeyBytes) {
    std::uint8_t field[17] = {};
    ScramblePassword(field);
    const std::uint8_t key[4] = {0xd7, 0x13, 0x4c, 0x6a};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(field[i], key[i % 4]) << i;
    EXPECT_EQ(field[16], 0);
    ScramblePassword(field);
    for (auto b : field)
        EXPECT_EQ(b, 0);
}

TEST(SeedPrefix, LayoutAndSeedRecovery) {
    const std::uint32_t seed = 0xA1B2C3D4, r2 = 0x11223344, r3 = 0x55667788;
    SeedPrefix p = MakeSeedPrefix(seed, r2, r3);
    const SeedPrefix expected = {0x44, 0xB2, 0x22, 0xA1, 0xD4, 0x77, 0xC3, 0x55};
    EXPECT_EQ(p, expected);
    EXPECT_EQ(SeedFromPrefix(p.data()), seed);
}

} // namespace
} // namespace bv
