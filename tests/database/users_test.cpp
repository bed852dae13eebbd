// The user table: adding, finding, iterating, the current group, the new-group and new-database values.
#include <gtest/gtest.h>

#include <string>

#include "database/database.h"

namespace bv {
namespace {

void WithUsers(SecurityDatabase& db, std::initializer_list<std::pair<const char*, int>> users) {
    InitDatabaseHeader(db.header, DatabaseLocal);
    for (auto [name, cls] : users)
        ASSERT_NE(AddUser(db, name, cls), nullptr) << name;
}

TEST(AddUser, Refusals) {
    struct Case {
        const char* name;
        int cls;
        bool added;
    };
    const Case cases[] = {
        {"Second", UserClassStartup, false},     // a class-1 user exists
        {"Another", UserClassSingleUser, false}, // a class-2 user exists
        {"Unique", UserClassUnique, false},      // a class-4 user exists
        {"Pupils", UserClassOrdinary, false},    // the exact name exists
        {"PUPILS", UserClassOrdinary, false},    // the same name in another case
        {"p\xFCpils", UserClassOrdinary, true},  // another name (u with diaeresis)
        {"Teachers", UserClassOrdinary, true},   {nullptr, UserClassOrdinary, true}, // unnamed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        SecurityDatabase db;
        WithUsers(db, {{"Startup", 1}, {"Single", 2}, {"Four", 4}, {"Pupils", 8}});
        UserRecord* added = AddUser(db, c.name, c.cls);
        EXPECT_EQ(added != nullptr, c.added);
        EXPECT_EQ(db.count(), c.added ? 5 : 4);
        if (added) {
            EXPECT_EQ(UserAt(db, 4), added);
            EXPECT_EQ(added->name(), c.name ? c.name : "");
            EXPECT_EQ(added->user_class(), c.cls);
        }
    }
}

TEST(AddUser, OrdinaryGroupsWithoutLimitButNoNameTwiceInAnyCase) {
    SecurityDatabase db;
    WithUsers(db, {{"Startup", 1}});
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(AddUser(db, ("G" + std::to_string(i)).c_str(), UserClassOrdinary), nullptr);
    EXPECT_EQ(db.count(), 301);
    EXPECT_EQ(UserAt(db, 300)->name(), "G299");
    EXPECT_EQ(AddUser(db, "g7", UserClassOrdinary), nullptr); // "G7" in another case
    EXPECT_EQ(db.count(), 301);
    EXPECT_EQ(FindUserByName(db, "G7"), UserAt(db, 8));
    EXPECT_EQ(FindUserByName(db, "g7"), UserAt(db, 8));
}

TEST(UserTable, LookupsAndIteration) {
    SecurityDatabase db;
    EXPECT_EQ(HasUsers(db), 0);
    EXPECT_EQ(FindUserByClass(db, 1), nullptr);
    WithUsers(db, {{"Pupils", 8}, {"Startup", 1}, {"Staff", 8}});
    EXPECT_EQ(HasUsers(db), 1);
    std::string seen;
    int cursor = HasUsers(db);
    while (UserRecord* u = NextUser(db, cursor))
        seen += std::string(u->name()) + ";";
    EXPECT_EQ(seen, "Pupils;Startup;Staff;");
    EXPECT_EQ(cursor, 0);
    int zero = 0;
    EXPECT_EQ(NextUser(db, zero), nullptr);
    EXPECT_EQ(FindUserByClass(db, UserClassStartup)->name(), "Startup");
    EXPECT_EQ(FindUserByClass(db, UserClassSingleUser), nullptr);
    EXPECT_EQ(UserAt(db, 3), nullptr);
    EXPECT_EQ(UserAt(db, -1), nullptr);
    EXPECT_EQ(FindUserByName(db, "sTAFF")->name(), "Staff");
    // Accented letters fold as in list files and CharUpperA: "Élèves" is found as "éLÈVES".
    ASSERT_NE(AddUser(db, "\xC9l\xE8ves", UserClassOrdinary), nullptr);
    ASSERT_NE(FindUserByName(db, "\xE9L\xC8VES"), nullptr);
    EXPECT_EQ(FindUserByName(db, "\xE9L\xC8VES")->name(), "\xC9l\xE8ves");
    EXPECT_EQ(FindUserByName(db, ""), nullptr);
    EXPECT_EQ(FindUserByName(db, "Nobody"), nullptr);
    // GetCurrentUser follows the header's current group name ("Startup" in a new database).
    EXPECT_EQ(GetCurrentUser(db)->name(), "Startup");
    db.header.set_current_group("Gone");
    EXPECT_EQ(GetCurrentUser(db), nullptr);
    FreeUsers(db);
    EXPECT_EQ(HasUsers(db), 0);
    EXPECT_EQ(db.count(), 0);
}

TEST(SetCurrentUser, Limits) {
    struct Case {
        std::string name;
        DbError expected;
        const char* current;
    };
    const Case cases[] = {
        {"", DbUserNotFound, "Startup"},
        {"ABCDEFGHIJKLMNOPQ", DbUserNotFound,
         "Startup"}, // 17 characters, even though a group has that prefix
        {"Nobody", DbUserNotFound, "Startup"},
        {"abcdefghijklmnop", DbOk, "abcdefghijklmnop"}, // 16 characters, copied as given
        {"pupils", DbOk, "pupils"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecurityDatabase db;
        WithUsers(db, {{"Startup", 1}, {"Pupils", 8}, {"ABCDEFGHIJKLMNOP", 8}});
        EXPECT_EQ(SetCurrentUser(db, c.name), c.expected);
        EXPECT_EQ(db.header.current_group(), c.current);
    }
}

TEST(NewValues, GroupRecord) {
    UserRecord u;
    std::memset(u.data(), 0xAA, sizeof u);
    InitUserRecord(u, "Pupils", UserClassOrdinary);
    std::vector<std::uint8_t> expected(470, 0);
    auto put = [&](std::initializer_list<int> offsets, std::uint8_t v) {
        for (int o : offsets)
            expected[o] = v;
    };
    expected[0] = 470 & 0xFF, expected[1] = 470 >> 8;
    std::memcpy(&expected[4], "Pupils", 6);
    expected[118] = 8;
    put({380}, 12), put({382}, 1), put({386}, 1);
    put({392}, 14), put({394}, 2), put({397, 398, 399, 400, 401}, 1);
    put({406}, 56), put({408}, 3);
    put({410, 411, 412, 413, 414, 420, 426, 428, 429, 430, 431,
         432, 433, 434, 435, 436, 437, 438, 440, 441, 443, 444},
        1);
    EXPECT_EQ(std::vector<std::uint8_t>(u.data(), u.data() + 470), expected);
    EXPECT_EQ(ValidateUser(u), DbOk);
}

TEST(NewValues, DatabaseHeader) {
    DatabaseHeader h;
    std::memset(h.data(), 0xAA, sizeof h);
    InitDatabaseHeader(h, DatabaseDefaults);
    std::vector<std::uint8_t> expected(760, 0);
    expected[0] = 760 & 0xFF, expected[1] = 760 >> 8, expected[2] = 5;
    std::memcpy(&expected[4], "BRIMVAUL", 8);
    expected[12] = 2, expected[13] = 1, expected[15] = 3, expected[22] = 1;
    std::memcpy(&expected[23], "Startup", 7);
    expected[58] = 1, expected[60] = 1, expected[78] = 1, expected[79] = 1;
    expected[424] = 320 & 0xFF, expected[425] = 320 >> 8, expected[426] = 4;
    EXPECT_EQ(std::vector<std::uint8_t>(h.data(), h.data() + 760), expected);
    EXPECT_EQ(ValidateHeader(h), DbNoProfiles); // a new header has no users yet
}

} // namespace
} // namespace bv
