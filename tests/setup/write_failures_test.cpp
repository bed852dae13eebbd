// Every writer of a file the system relies on (the database, its header, the current-group database, list
// sections, CONFIG.SYS), failed at each of its file calls in turn: after every failure the file is exactly
// the old one, no temporary file is left behind, and the result says it failed; the first run that no
// fault reaches writes the new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/list_file.h"
#include "database/safe_file.h"
#include "setup/config_file.h"
#include "tests/support/test_machine.h"
#include "w95/sim/fs_faults.h"
#include "w95/windows.h"

namespace bv {
namespace {

using Files = std::map<std::string, std::string>; // host path below the drive -> bytes

// Every file below drive C:, by host path, but for the replacement lock files (made once, never removed).
Files FilesOf(const bvtest::TestMachine& m) {
    Files files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m.drive('C')))
        if (e.is_regular_file() && e.path().filename() != kReplaceLockFileName)
            files[std::filesystem::relative(e.path(), m.drive('C')).generic_string()] =
                m.ReadHostFile('C', std::filesystem::relative(e.path(), m.drive('C')).generic_string());
    return files;
}

// LOCAL\BV.DB with the start-up group, "Pupils" and "Staff", current group "Pupils"; written when `write`.
void MakeLocal(SecurityDatabase& db) {
    InitDatabase(db, DatabaseLocal);
    AddUser(db, "Startup", UserClassStartup)->set_list_file("00000000.LFL");
    AddUser(db, "Pupils", UserClassOrdinary)->set_list_file("00000001.LFL");
    AddUser(db, "Staff", UserClassOrdinary);
    db.header.set_current_group("Pupils");
}

// The files every case starts from.
void Arrange(bvtest::TestMachine& m) {
    ASSERT_TRUE(w95::CreateDirectoryA("C:\\BV95", nullptr));
    ASSERT_TRUE(w95::CreateDirectoryA("C:\\BV95\\LOCAL", nullptr));
    SecurityDatabase db;
    MakeLocal(db);
    ASSERT_EQ(WriteDatabase(db), DbOk);
    ASSERT_EQ(RebuildCurrentDatabase(db, LoginStamp::Renew, "Staff"), DbOk);
    m.WriteHostFile('C', "BV95/LOCAL/00000001.LFL",
                    "[AllowedPrograms]\r\nC:\\WINDOWS\\NOTEPAD.EXE\r\n[AccessibleFiles]\r\nC:\\WORK\\*\r\n");
    m.WriteHostFile('C', "CONFIG.SYS", "FILES=40\r\nDEVICE=C:\\OLD\\BRIMDRV.SYS\r\n");
}

struct Writer {
    const char* name;
    bool (*run)(); // true when the writer reports success
};

const Writer kWriters[] = {
    {"WriteDatabase",
     [] {
         SecurityDatabase db;
         MakeLocal(db);
         AddUser(db, "Visitors", UserClassOrdinary);
         return WriteDatabase(db) == DbOk;
     }},
    {"SaveHeader",
     [] {
         SecurityDatabase db;
         MakeLocal(db);
         db.header.set_current_group("Staff");
         return SaveHeader(db) == DbOk;
     }},
    {"RebuildCurrentDatabase",
     [] {
         SecurityDatabase db;
         MakeLocal(db);
         return RebuildCurrentDatabase(db, LoginStamp::Renew, "Pupils") == DbOk;
     }},
    {"WriteListSection",
     [] {
         OwnedStringList list;
         EXPECT_TRUE(StringListAppend(list, "C:\\GAMES\\CHESS.EXE"));
         return WriteListSection(list, "C:\\BV95\\LOCAL\\00000001.LFL", "AllowedPrograms");
     }},
    {"RemoveListSection",
     [] { return RemoveListSection("C:\\BV95\\LOCAL\\00000001.LFL", "AllowedPrograms"); }},
    {"ConfigSysRewrite", [] { return RewriteConfigSysFile(kConfigSysPath, "C:\\BV95\\BRIMDRV.SYS") == 0; }},
};

class WriteFailures : public testing::TestWithParam<Writer> {};

TEST_P(WriteFailures, EveryFailurePointLeavesTheOldFileAndNothingElse) {
    const Writer& w = GetParam();
    Files before, after;
    {
        bvtest::TestMachine m;
        Arrange(m);
        before = FilesOf(m);
        ASSERT_TRUE(w.run());
        after = FilesOf(m);
        ASSERT_NE(after, before) << "the writer changed nothing";
    }
    for (unsigned n = 1;; ++n) {
        SCOPED_TRACE("failing file call " + std::to_string(n));
        bvtest::TestMachine m;
        Arrange(m);
        ASSERT_EQ(FilesOf(m), before);
        bool ok = false;
        bool struck = false;
        {
            w95::sim::ScopedFileFault fault(m.session(), {.nth = n, .error = w95::ERROR_DISK_FULL});
            ok = w.run();
            struck = fault.struck();
        }
        if (!struck) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(FilesOf(m), after);
            EXPECT_GT(n, 1u);
            break;
        }
        // A failure is reported and changed nothing; a run that recovered from the struck call (a second
        // try at removing its own file) wrote the new file completely.
        EXPECT_EQ(FilesOf(m), ok ? after : before) << (ok ? "reported success" : "reported failure");
        ASSERT_LT(n, 200u);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteFailures, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace bv
