// Database files checked in as bytes, so that the file format stays what it is. Regenerate them (only when
// the format is meant to change) with BV_WRITE_FIXTURES=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "database/database.h"

namespace bv {
namespace {

using Bytes = std::vector<std::uint8_t>;
const std::filesystem::path kFixtures =
    std::filesystem::path(BV_SOURCE_DIR) / "tests" / "database" / "fixtures";
constexpr SeedValues kSeeds{1234, 5678, 9012};

// LOCAL\BV.DB of a small lab: the start-up group, a single-user group and an ordinary group.
void MakeLab(SecurityDatabase& db) {
    InitDatabaseHeader(db.header, DatabaseLocal);
    db.header.set_password("Admin");
    db.header.set_password_protect(1);
    db.header.set_owner_name("\xC9"
                             "cole Brimvault");
    db.header.set_user_dir("C:\\USERS\\");
    db.header.set_current_group("Pupils");
    UserRecord* startup = AddUser(db, "Startup", UserClassStartup);
    startup->set_list_file("00000000.LFL");
    UserRecord* staff = AddUser(db, "Staff", UserClassSingleUser);
    staff->set_list_file("00000001.LFL");
    UserRecord* pupils = AddUser(db, "Pupils", UserClassOrdinary);
    pupils->set_password("secret");
    pupils->set_hint("the usual");
    pupils->set_hint_present(1);
    pupils->set_list_file("00000002.LFL");
    pupils->set_assigned_dir("C:\\USERS\\PUPILS");
    pupils->shell.set_save_on_floppy(1);
}

Bytes PlainImage(const SecurityDatabase& db) {
    DatabaseHeader h = db.header;
    ScramblePassword(h.password_field());
    ScramblePassword(h.backup_password_field());
    Bytes out(h.data(), h.data() + kHeaderSize);
    for (int i = 0; i < db.count(); ++i) {
        UserRecord u = *UserAt(db, i);
        ScramblePassword(u.password_field());
        out.insert(out.end(), u.data(), u.data() + kUserRecordSize);
    }
    return out;
}

Bytes Load(const char* name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Check(const char* name, const Bytes& made) {
    if (std::getenv("BV_WRITE_FIXTURES")) {
        std::ofstream(kFixtures / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(made.data()), static_cast<std::streamsize>(made.size()));
    }
    EXPECT_EQ(Load(name), made) << name << " is not the bytes this database forms";
}

TEST(Fixtures, LabDatabaseInBothForms) {
    SecurityDatabase db;
    MakeLab(db);
    Bytes enciphered;
    ASSERT_EQ(EncodeDatabase(db, kSeeds, enciphered), DbOk);
    Check("lab_enciphered.db", enciphered);
    Check("lab_plain.db", PlainImage(db));

    for (const char* name : {"lab_enciphered.db", "lab_plain.db"}) {
        SCOPED_TRACE(name);
        SecurityDatabase back;
        ASSERT_EQ(ReadDatabaseImage(back, Load(name)), DbOk);
        EXPECT_EQ(back.header.password(), "Admin");
        EXPECT_EQ(back.header.owner_name(), "\xC9"
                                            "cole Brimvault");
        EXPECT_EQ(back.header.current_group(), "Pupils");
        ASSERT_EQ(back.count(), 3);
        EXPECT_EQ(UserAt(back, 1)->user_class(), UserClassSingleUser);
        UserRecord* pupils = GetCurrentUser(back);
        ASSERT_NE(pupils, nullptr);
        EXPECT_EQ(pupils->password(), "secret");
        EXPECT_EQ(pupils->hint(), "the usual");
        EXPECT_EQ(pupils->list_file(), "00000002.LFL");
        EXPECT_EQ(pupils->assigned_dir(), "C:\\USERS\\PUPILS");
        EXPECT_EQ(pupils->shell.save_on_floppy(), 1);
    }
}

// An enciphered file whose header is sound but holds no users: "no profiles", not a size error from
// reading it again as a plain file.
TEST(Fixtures, EncipheredFileWithoutUsersIsNoProfiles) {
    SecurityDatabase db;
    MakeLab(db);
    db.header.set_user_count(0);
    Bytes image;
    ASSERT_EQ(EncodeDatabase(db, kSeeds, image), DbOk);
    db.header.set_user_count(3);
    Check("no_users_enciphered.db", image);
    SecurityDatabase back;
    EXPECT_EQ(ReadDatabaseImage(back, Load("no_users_enciphered.db")), DbNoProfiles);
}

} // namespace
} // namespace bv
