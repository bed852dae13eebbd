// Reading and forming database file images: both forms, passwords, the order of the checks, short files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/database.h"

namespace bv {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr SeedValues kSeeds{1234, 5678, 9012};

void MakeSample(SecurityDatabase& db) {
    InitDatabaseHeader(db.header, DatabaseLocal);
    db.header.set_password("Admin");
    db.header.set_owner_name("Lab \xC9"
                             "cole"); // Windows ANSI E acute
    AddUser(db, "Startup", UserClassStartup);
    UserRecord* pupils = AddUser(db, "Pupils", UserClassOrdinary);
    pupils->set_password("secret");
    pupils->set_hint("a hint");
    pupils->set_hint_present(1);
    pupils->shell.set_save_on_floppy(1);
}

// The plain form of a database: header at 0, records after it, only the password fields scrambled.
Bytes PlainImage(const SecurityDatabase& db) {
    Bytes out;
    DatabaseHeader h = db.header;
    ScramblePassword(h.password_field());
    ScramblePassword(h.backup_password_field());
    out.insert(out.end(), h.data(), h.data() + kHeaderSize);
    for (int i = 0; i < db.count(); ++i) {
        UserRecord u = *UserAt(db, i);
        ScramblePassword(u.password_field());
        out.insert(out.end(), u.data(), u.data() + kUserRecordSize);
    }
    return out;
}

Bytes Encoded(SecurityDatabase& db) {
    Bytes out;
    EXPECT_EQ(EncodeDatabase(db, kSeeds, out), DbOk);
    return out;
}

void ExpectSameContents(SecurityDatabase& a, SecurityDatabase& b) {
    EXPECT_EQ(0, std::memcmp(a.header.data(), b.header.data(), kHeaderSize));
    ASSERT_EQ(a.count(), b.count());
    for (int i = 0; i < a.count(); ++i)
        EXPECT_EQ(0, std::memcmp(UserAt(a, i)->data(), UserAt(b, i)->data(), kUserRecordSize))
            << "user " << i;
}

TEST(DatabaseImage, RoundTripsInBothForms) {
    SecurityDatabase db;
    MakeSample(db);
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "enciphered");
        Bytes image = plain ? PlainImage(db) : Encoded(db);
        EXPECT_EQ(image.size(), (plain ? 0u : 8u) + 760u + 2u * 470u);
        SecurityDatabase back;
        bool enciphered = plain;
        ASSERT_EQ(ReadDatabaseImage(back, image, &enciphered), DbOk);
        EXPECT_EQ(enciphered, !plain);
        ExpectSameContents(db, back);
        EXPECT_EQ(back.header.password(), "Admin");
        EXPECT_EQ(UserAt(back, 1)->password(), "secret");
    }
}

TEST(DatabaseImage, EncodingLeavesPlainPasswordsInMemory) {
    SecurityDatabase db;
    MakeSample(db);
    Encoded(db);
    EXPECT_EQ(db.header.password(), "Admin");
    EXPECT_EQ(UserAt(db, 1)->password(), "secret");
}

TEST(DatabaseImage, EmptyPasswordsStandAsTheKeyBytes) {
    SecurityDatabase db;
    MakeSample(db);
    Bytes image = Encoded(db);
    CipherTable table;
    ASSERT_TRUE(BuildCipherTable(table, SeedFromPrefix(image.data())));
    EXPECT_EQ(SeedFromPrefix(image.data()), kSeeds.seed);
    DecipherRecord(table, image.data() + 8, kHeaderSize);
    DecipherRecord(table, image.data() + 768, kUserRecordSize);
    const std::uint8_t key[4] = {0xd7, 0x13, 0x4c, 0x6a};
    for (std::size_t field : {768u + 21u, 8u + 61u}) { // start-up group's password, backup password
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(image[field + i], key[i % 4]) << field << "+" << i;
        EXPECT_EQ(image[field + 16], 0);
    }
    SecurityDatabase back;
    ASSERT_EQ(ReadDatabaseImage(back, Encoded(db)), DbOk);
    EXPECT_EQ(UserAt(back, 0)->password(), "");
    EXPECT_EQ(back.header.backup_password(), "");
}

// Header faults, several at once: the first check in order decides. An enciphered file whose deciphered
// header fails on its structure is retried as a plain file (and then fails on size); a deciphered header
// that is sound apart from its version or user count keeps that error.
struct HeaderCase {
    const char* name;
    std::function<void(DatabaseHeader&)> spoil;
    DbError plain;
    DbError enciphered;
};

TEST(DatabaseImage, HeaderChecksInOrder) {
    auto set = [](std::size_t off, std::uint8_t v) { return [=](DatabaseHeader& h) { h.data()[off] = v; }; };
    auto both = [](auto f, auto g) { return [=](DatabaseHeader& h) { f(h), g(h); }; };
    const HeaderCase cases[] = {
        {"size, class", both(set(0, 0xF7), set(2, 4)), DbBadClassSize, DbBadClassSize},
        {"class, schema", both(set(2, 0), set(3, 1)), DbBadClassId, DbBadClassSize},
        {"schema, signature", both(set(3, 1), set(4, 'X')), DbBadSchemaId, DbBadClassSize},
        {"signature, version", both(set(11, 'T'), set(12, 3)), DbBadSignature, DbBadClassSize},
        {"version, no users", both(set(12, 1), set(422, 0)), DbBadMajorVersion, DbBadMajorVersion},
        {"no users", set(422, 0), DbNoProfiles, DbNoProfiles},
        {"minor version is free", set(13, 0xEE), DbOk, DbOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecurityDatabase db;
        MakeSample(db);
        const std::uint16_t count = db.header.user_count();
        c.spoil(db.header);
        SecurityDatabase back, back2;
        EXPECT_EQ(ReadDatabaseImage(back, PlainImage(db)), c.plain);
        Bytes enciphered;
        (void)EncodeDatabase(db, kSeeds, enciphered); // the image of a spoilt header, refused or not
        EXPECT_EQ(ReadDatabaseImage(back2, enciphered), c.enciphered);
        db.header.set_user_count(count);
        if (c.enciphered != DbOk) {
            EXPECT_EQ(HasUsers(back2), 0);
            EXPECT_EQ(back2.count(), 0);
        }
    }
}

struct UserCase {
    const char* name;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    DbError expected;
};

TEST(DatabaseImage, UserChecksInOrderAndFailTheWholeRead) {
    const UserCase cases[] = {
        {"record size", {{0, 0xD7}, {2, 1}}, DbBadClassSize},
        {"program control size", {{392, 15}, {394, 9}}, DbBadClassSize},
        {"file control size", {{380, 13}}, DbBadClassSize},
        {"shell settings size", {{406, 57}, {3, 1}}, DbBadClassSize},
        {"record class", {{2, 5}, {3, 1}}, DbBadClassId},
        {"program control class", {{394, 1}}, DbBadClassId},
        {"shell settings class", {{408, 2}, {409, 1}}, DbBadClassId},
        {"file control class", {{382, 0}}, DbBadClassId},
        {"record schema", {{3, 1}, {118, 3}}, DbBadSchemaId},
        {"embedded schemas", {{395, 1}}, DbBadSchemaId},
        {"shell schema", {{409, 2}}, DbBadSchemaId},
        {"file schema", {{383, 2}}, DbBadSchemaId},
        {"class 3", {{118, 3}}, DbBadUserClass},
        {"class 0", {{118, 0}}, DbBadUserClass},
        {"class 4", {{118, 4}}, DbOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecurityDatabase db;
        MakeSample(db);
        for (auto [off, v] : c.bytes)
            UserAt(db, 1)->data()[off] = v;
        for (bool plain : {false, true}) {
            SecurityDatabase back;
            EXPECT_EQ(ReadDatabaseImage(back, plain ? PlainImage(db) : Encoded(db)), c.expected);
            EXPECT_EQ(back.count(), c.expected == DbOk ? 2 : 0);
            EXPECT_EQ(HasUsers(back), c.expected == DbOk ? 1 : 0);
        }
    }
}

TEST(DatabaseImage, ShortFiles) {
    SecurityDatabase db;
    MakeSample(db);
    const Bytes full = Encoded(db);
    const Bytes plain = PlainImage(db);
    struct Case {
        const char* name;
        Bytes bytes;
        DbError expected;
    };
    const Case cases[] = {
        {"empty", {}, DbBadClassSize},
        {"five bytes", Bytes(full.begin(), full.begin() + 5), DbBadClassSize},
        {"prefix only", Bytes(full.begin(), full.begin() + 8), DbBadClassSize},
        {"header cut after the user count", Bytes(full.begin(), full.begin() + 500), DbIoFailure},
        {"header only", Bytes(full.begin(), full.begin() + 768), DbIoFailure},
        {"second record missing", Bytes(full.begin(), full.begin() + 768 + 470), DbIoFailure},
        {"last byte missing", Bytes(full.begin(), full.end() - 1), DbIoFailure},
        {"plain, last byte missing", Bytes(plain.begin(), plain.end() - 1), DbIoFailure},
        {"plain header only", Bytes(plain.begin(), plain.begin() + 760), DbIoFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecurityDatabase back;
        EXPECT_EQ(ReadDatabaseImage(back, c.bytes), c.expected);
        EXPECT_EQ(back.count(), 0);
        EXPECT_EQ(UserAt(back, 0), nullptr);
    }
}

TEST(DatabaseImage, ReadingReplacesTheUsersAlreadyHeld) {
    SecurityDatabase db;
    MakeSample(db);
    Bytes image = Encoded(db);
    SecurityDatabase back;
    InitDatabaseHeader(back.header, DatabaseLocal);
    for (const char* name : {"A", "B", "C"})
        AddUser(back, name, UserClassOrdinary);
    ASSERT_EQ(ReadDatabaseImage(back, image), DbOk);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(UserAt(back, 0)->name(), "Startup");
}

TEST(DatabaseImage, EncodingNeedsAUserTable) {
    SecurityDatabase db;
    InitDatabaseHeader(db.header, DatabaseLocal);
    Bytes out;
    EXPECT_EQ(EncodeDatabase(db, kSeeds, out), DbNoProfiles);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace bv
