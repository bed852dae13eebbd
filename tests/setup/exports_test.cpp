#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/list_file.h"
#include "database/safe_file.h"
#include "setup/armature.h"
#include "setup/host_module.h"
#include "setup/rules.h"
#include "tests/support/test_machine.h"
#include "w95/sim/input.h"
#include "w95/windows.h"

namespace bv {
namespace {

constexpr char kDbPath[] = "C:\\BV95\\LOCAL\\BV.DB";

// An installer: ARMATURE.DLL loaded in the test's process, and a call block of its own.
class Installer : public ::testing::Test {
protected:
    Installer() {
        RegisterArmatureModule(m.session());
        w95::sim::Input(m.session()).SetDefaultBoxAnswer(w95::IDOK);
        library = w95::LoadLibraryA("ARMATURE.DLL");
    }
    ~Installer() override { w95::FreeLibrary(library); }

    // Calls the export `name` the way an installer does: found by name, one call block.
    w95::LONG Call(const char* name, const char* parameter, w95::DWORD capacity = 32,
                   w95::DWORD name_width = 64, w95::DWORD value_width = 261) {
        auto proc = AsArmatureProc(w95::GetProcAddress(library, name));
        EXPECT_NE(proc, nullptr) << name;
        if (proc == nullptr) return -1;
        names.assign(capacity * name_width + 8, '#');
        values.assign(capacity * value_width + 8, '#');
        block = InstallerCallBlock{};
        block.capacity = capacity;
        block.name_width = name_width;
        block.value_width = value_width;
        block.names = names.data();
        block.values = values.data();
        if (parameter) {
            param = parameter;
            block.parameter = param.c_str();
        }
        return proc(&block);
    }
    // The variables as NAME=VALUE lines, in slot order.
    std::vector<std::string> Variables() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < block.count; ++i)
            out.push_back(std::string(SlotText(names.data(), block.name_width, i)) + "=" +
                          std::string(SlotText(values.data(), block.value_width, i)));
        return out;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : w95::sim::Input(m.session()).boxes())
            out.push_back(b.text);
        return out;
    }
    bool SlotsIntact() const {
        for (std::size_t i = block.capacity * block.name_width; i < names.size(); ++i)
            if (names[i] != '#') return false;
        for (std::size_t i = block.capacity * block.value_width; i < values.size(); ++i)
            if (values[i] != '#') return false;
        return true;
    }

    // A database at `path` with the start-up group and the groups "Pupils" and "Staff".
    void MakeDatabase(const char* path = kDbPath, bool with_startup = true) {
        SecurityDatabase db;
        InitDatabase(db, DatabaseLocal);
        std::strcpy(db.path, path);
        if (with_startup) AddUser(db, "Startup", UserClassStartup);
        UserRecord* pupils = AddUser(db, "Pupils", UserClassOrdinary);
        pupils->set_list_file("00000000.LFL");
        pupils->set_assigned_dir("C:\\OLD\\PUPILS");
        UserRecord* staff = AddUser(db, "Staff", UserClassOrdinary);
        staff->set_list_file("00000001.LFL");
        db.header.set_owner_name("Old Owner");
        EditHeader(db);
        std::string dir(path);
        dir.resize(dir.rfind('\\'));
        CreateDirs(dir);
        ASSERT_EQ(WriteDatabase(db), DbOk);
    }
    virtual void EditHeader(SecurityDatabase&) {}
    static void CreateDirs(const std::string& dir) {
        for (std::size_t i = 3; i <= dir.size(); ++i)
            if (i == dir.size() || dir[i] == '\\') w95::CreateDirectoryA(dir.substr(0, i).c_str(), nullptr);
    }
    static DatabaseHeader ReadHeader(const char* path = kDbPath) {
        SecurityDatabase db;
        InitDatabase(db, DatabaseLocal);
        std::strcpy(db.path, path);
        EXPECT_EQ(ReadDatabase(db), DbOk) << path;
        return db.header;
    }
    std::string DbBytes() const { return m.ReadHostFile('C', "BV95/LOCAL/BV.DB"); }

    bvtest::TestMachine m;
    w95::HMODULE library = nullptr;
    std::vector<char> names, values;
    std::string param;
    InstallerCallBlock block;
};

TEST_F(Installer, EveryExportIsFoundByNameAndAnUnknownOneIsNot) {
    // The names installers call, as they spell them.
    const std::vector<std::string> expected = {
        "GetCPU",
        "IsBrimvaultRunning",
        "RemoveBrimvaultFromMemory",
        "IsBrimvaultEnabled",
        "ForceBVOff",
        "DoesCurrentDBVersionMatch",
        "GetUserNameFromDB",
        "GetUserDirFromDB",
        "GetDBPassword",
        "GetBackupPassword",
        "GetUserOrgFromDB",
        "GetOSTypeFromDB",
        "SetControlPanelPassword",
        "SetBackupPassword",
        "ContainsSpaces",
        "BadUserDir",
        "SetUserDirectory",
        "CreateUserDirectories",
        "StampDBWithUserInfo",
        "UpdateConfigAndAutoexec",
        "IsValidAdminPassword",
        "IsValidControlPanelPassword",
        "IsForceBrimvaultOnAtStartupOn",
        "TurnForceBrimvaultOnAtStartupOff",
        "WriteRemoteUpdateDataToRegistry",
        "AddToAccessFileExceptListIfFnd",
    };
    std::vector<std::string> table;
    for (const auto& e : ArmatureExports())
        table.push_back(e.name);
    EXPECT_EQ(table, expected);
    std::vector<ArmatureProc> procs;
    for (const auto& name : expected) {
        ArmatureProc proc = AsArmatureProc(w95::GetProcAddress(library, name.c_str()));
        EXPECT_NE(proc, nullptr) << name;
        procs.push_back(proc);
    }
    std::sort(procs.begin(), procs.end(), std::less<>());
    EXPECT_EQ(std::adjacent_find(procs.begin(), procs.end()), procs.end()) << "two names reach one procedure";
    // Names are found as written: another case or an unknown name finds nothing.
    EXPECT_EQ(w95::GetProcAddress(library, "getcpu"), nullptr);
    EXPECT_EQ(w95::GetProcAddress(library, "NoSuchExport"), nullptr);
    EXPECT_EQ(ArmatureModuleHandle(), library);
}

TEST_F(Installer, BadUserDirCases) {
    struct Case {
        const char* parameter;
        w95::LONG bad;
    };
    const std::vector<Case> cases = {
        {"\"C:\\BV95\",\"C:\\\"", 1},
        {"\"C:\\BV95\",\"C:\\BV\"", 1},
        {"\"C:\\BV95\",\"D:\\USERS\"", 0},
        {"\"C:\\BV95\",\"a:\\USERS\"", 1},
        {nullptr, 1},
        {"\"C:\\BV95\"", 1},       // the user directory is missing
        {"C:\\BV95,D:\\USERS", 0}, // no delimiters: the first and last characters are dropped all the same
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("BadUserDir", c.parameter), c.bad) << (c.parameter ? c.parameter : "(none)");
}

TEST_F(Installer, PasswordValidators) {
    struct Case {
        const char* export_name;
        const char* password;
        w95::LONG valid;
        const char* message; // the box shown, or none
    };
    const char* kLength = "Brimvault passwords must be between 4 and 16 characters in length!";
    const char* kPrintable = "Brimvault passwords can only contain printable characters!";
    const char* kSpaces = "Brimvault passwords cannot contain spaces or commas!";
    const std::vector<Case> cases = {
        {"IsValidAdminPassword", "", 1, nullptr},
        {"IsValidControlPanelPassword", "", 0, kLength},
        {"IsValidAdminPassword", nullptr, 0, nullptr},
        {"IsValidControlPanelPassword", nullptr, 0, nullptr},
        {"IsValidAdminPassword", "abc", 0, kLength},
        {"IsValidAdminPassword", "secret", 1, nullptr},
        {"IsValidControlPanelPassword", "sec ret", 0, kSpaces},
        {"IsValidControlPanelPassword", "sec,ret", 0, kSpaces},
        {"IsValidAdminPassword", "sec\x01ret", 0, kPrintable},
        {"IsValidControlPanelPassword", "seventeen-chars-x", 0, kLength},
    };
    for (const auto& c : cases) {
        std::size_t before = Boxes().size();
        EXPECT_EQ(Call(c.export_name, c.password), c.valid)
            << c.export_name << " " << (c.password ? c.password : "-");
        auto boxes = Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), before + 1) << c.export_name;
            EXPECT_EQ(boxes.back(), c.message);
        } else {
            EXPECT_EQ(boxes.size(), before) << c.export_name;
        }
    }
    // Boxes have no caption of their own and only an OK button.
    for (const auto& b : w95::sim::Input(m.session()).boxes()) {
        EXPECT_EQ(b.caption, "Error");
        EXPECT_EQ(b.style, w95::MB_OK);
    }
}

TEST_F(Installer, EmptyBackupPasswordStoresTheDefaultAndReadsBackEmpty) {
    MakeDatabase();
    EXPECT_EQ(Call("SetBackupPassword", "\"C:\\BV95\\LOCAL\\BV.DB\",\"\""), 1);
    EXPECT_EQ(ReadHeader().backup_password(), DefaultBackupPassword());
    EXPECT_EQ(Call("GetBackupPassword", kDbPath), 1);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%BACKUPPASSWORD%="});

    EXPECT_EQ(Call("SetBackupPassword", "\"C:\\BV95\\LOCAL\\BV.DB\",\"Spare1\""), 1);
    EXPECT_EQ(Call("GetBackupPassword", kDbPath), 1);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%BACKUPPASSWORD%=Spare1"});
    EXPECT_EQ(ReadHeader().password_protect(), 0); // the backup password leaves the protect byte alone
}

TEST_F(Installer, ControlPanelPasswordSetsTheProtectByte) {
    MakeDatabase();
    EXPECT_EQ(Call("SetControlPanelPassword", "\"C:\\BV95\\LOCAL\\BV.DB\",\"Teach3r\""), 1);
    auto h = ReadHeader();
    EXPECT_EQ(h.password(), "Teach3r");
    EXPECT_EQ(h.password_protect(), 1);
    EXPECT_EQ(Call("GetDBPassword", kDbPath), 1);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%PASSWORD%=Teach3r"});
}

TEST_F(Installer, GettersAddOneVariableEach) {
    MakeDatabase();
    ASSERT_EQ(Call("GetUserNameFromDB", kDbPath), 1);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%DBUSERNAME%=Old Owner"});
    ASSERT_EQ(Call("GetOSTypeFromDB", kDbPath), 1);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%DBOSTYPE%=DOS"});
    EXPECT_EQ(Call("GetUserOrgFromDB", nullptr), 0);
    EXPECT_EQ(Call("GetUserOrgFromDB", "C:\\NOWHERE\\BV.DB"), 0);
    EXPECT_TRUE(Variables().empty());
    // A full table takes nothing.
    EXPECT_EQ(Call("GetUserDirFromDB", kDbPath, 0), 0);
    EXPECT_EQ(block.count, 0u);
}

TEST_F(Installer, VariableSlotsAreNeverOverrun) {
    MakeDatabase();
    std::string long_name(32, 'N');
    ASSERT_EQ(Call("StampDBWithUserInfo",
                   ("\"" + std::string(kDbPath) + "\",\"" + long_name + "\",\"Org\"").c_str()),
              1);
    ASSERT_EQ(Call("GetUserNameFromDB", kDbPath, 2, 6, 10), 1);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%DBUS=NNNNNNNNN"});
    EXPECT_TRUE(SlotsIntact());
    EXPECT_EQ(Call("GetCPU", "A_VERY_LONG_VARIABLE_NAME", 1, 4, 3), 0);
    EXPECT_EQ(Variables(), std::vector<std::string>{"%A_=PE"});
    EXPECT_TRUE(SlotsIntact());
}

TEST_F(Installer, GetCpuTwiceKeepsOneVariable) {
    EXPECT_EQ(Call("GetCPU", "CPU"), 0);
    ASSERT_EQ(block.count, 1u);
    auto proc = AsArmatureProc(w95::GetProcAddress(library, "GetCPU"));
    EXPECT_EQ(proc(&block), 0); // the same block again
    EXPECT_EQ(Variables(), std::vector<std::string>{"%CPU%=PENTIUM"});
    EXPECT_EQ(Call("GetCPU", nullptr), 0);
    EXPECT_EQ(block.count, 0u);
}

TEST_F(Installer, StampWritesTheDatabaseAndTheCurrentDatabaseBesideIt) {
    MakeDatabase("C:\\INSTALL\\DATA\\BV.DB");
    EXPECT_EQ(Call("StampDBWithUserInfo", "\"C:\\INSTALL\\DATA\\BV.DB\",\"Ada Byron\",\"Lab\",\"extra\""), 1);
    auto h = ReadHeader("C:\\INSTALL\\DATA\\BV.DB");
    EXPECT_EQ(h.owner_name(), "Ada Byron");
    EXPECT_EQ(h.owner_org(), "Lab");
    EXPECT_EQ(h.os_type(), 3);

    SecurityDatabase cur;
    InitDatabase(cur, DatabaseCurrent);
    std::strcpy(cur.path, "C:\\INSTALL\\DATA\\BVCURR.DB");
    ASSERT_EQ(ReadDatabase(cur), DbOk);
    EXPECT_EQ(cur.header.kind(), DatabaseCurrent);
    EXPECT_EQ(cur.header.current_group(), "Startup");
    EXPECT_EQ(cur.header.owner_name(), "Ada Byron");
    ASSERT_EQ(cur.count(), 1);
    EXPECT_EQ(UserAt(cur, 0)->name(), "Startup");
    EXPECT_EQ(UserAt(cur, 0)->user_class(), UserClassStartup);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Installer, StampFailuresShowTheirMessages) {
    EXPECT_EQ(Call("StampDBWithUserInfo", "\"C:\\BV95\\LOCAL\\BV.DB\",\"A\",\"B\""), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error Reading Local Database!"});
    MakeDatabase(kDbPath, false);
    EXPECT_EQ(Call("StampDBWithUserInfo", "\"C:\\BV95\\LOCAL\\BV.DB\",\"A\",\"B\""), 0);
    EXPECT_EQ(Boxes().back(), "Error Creating New Current Database!");
    EXPECT_EQ(Call("StampDBWithUserInfo", nullptr), 0);
    EXPECT_EQ(Boxes().size(), 2u);
}

// Values longer than their database fields are refused and the database is left as it was.
TEST_F(Installer, OverlongValuesAreRefused) {
    MakeDatabase();
    const std::string before = DbBytes();
    const std::string db = "\"" + std::string(kDbPath) + "\",";
    const std::string dir255 = "D:\\" + std::string(252, 'U');
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"SetControlPanelPassword", db + "\"" + std::string(17, 'p') + "\""},
        {"SetBackupPassword", db + "\"" + std::string(17, 'p') + "\""},
        {"StampDBWithUserInfo", db + "\"" + std::string(33, 'o') + "\",\"Org\""},
        {"StampDBWithUserInfo", db + "\"Owner\",\"" + std::string(33, 'o') + "\""},
        {"SetUserDirectory", db + "\"" + dir255 + "\""}, // 256 characters with its "\"
        {"SetUserDirectory", db + "\"\""},
    };
    for (const auto& [name, parameter] : cases) {
        EXPECT_EQ(Call(name, parameter.c_str()), 0) << name << " " << parameter.size();
        EXPECT_EQ(DbBytes(), before) << name;
    }
    EXPECT_TRUE(Boxes().empty());
    // At the limits the values are taken.
    EXPECT_EQ(Call("SetControlPanelPassword", (db + "\"" + std::string(16, 'p') + "\"").c_str()), 1);
    EXPECT_EQ(Call("StampDBWithUserInfo", (db + "\"" + std::string(32, 'o') + "\",\"Org\"").c_str()), 1);
}

TEST_F(Installer, UserDirectoryMovesAssignedDirectories) {
    MakeDatabase();
    EXPECT_EQ(Call("SetUserDirectory", "\"C:\\BV95\\LOCAL\\BV.DB\",\"D:\\USERS\""), 1);
    SecurityDatabase db;
    InitDatabase(db, DatabaseLocal);
    ASSERT_EQ(ReadDatabase(db), DbOk);
    EXPECT_EQ(db.header.user_dir(), "D:\\USERS\\");
    EXPECT_EQ(FindUserByName(db, "Pupils")->assigned_dir(), "D:\\USERS\\PUPILS");
    EXPECT_EQ(FindUserByName(db, "Staff")->assigned_dir(), ""); // no "\": left alone

    // An assigned directory that would not fit refuses the whole change.
    const std::string before = DbBytes();
    std::string dir = "D:\\" + std::string(251, 'U'); // 255 with its backslash; PUPILS makes 261
    EXPECT_EQ(Call("SetUserDirectory", ("\"C:\\BV95\\LOCAL\\BV.DB\",\"" + dir + "\"").c_str()), 0);
    EXPECT_EQ(DbBytes(), before);
}

TEST_F(Installer, CreateUserDirectoriesForGroupsWithAssignedDirectories) {
    MakeDatabase();
    ASSERT_EQ(Call("SetUserDirectory", "\"C:\\BV95\\LOCAL\\BV.DB\",\"C:\\USERS\""), 1);
    w95::CreateDirectoryA("C:\\USERS", nullptr);
    EXPECT_EQ(Call("CreateUserDirectories", kDbPath), 1);
    EXPECT_NE(w95::GetFileAttributesA("C:\\USERS\\Pupils"), w95::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(w95::GetFileAttributesA("C:\\USERS\\Staff"), w95::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Call("CreateUserDirectories", "C:\\NONE.DB"), 0);
}

class InstallerForceOn : public Installer {
    void EditHeader(SecurityDatabase& db) override { db.header.set_force_on_at_startup(1); }
};

TEST_F(InstallerForceOn, ForceOnAtStartupIsReadAndTurnedOffOnce) {
    MakeDatabase();
    EXPECT_EQ(Call("IsForceBrimvaultOnAtStartupOn", kDbPath), 1);
    EXPECT_EQ(Call("TurnForceBrimvaultOnAtStartupOff", kDbPath), 1);
    EXPECT_EQ(Call("IsForceBrimvaultOnAtStartupOn", kDbPath), 0);
    EXPECT_EQ(Call("TurnForceBrimvaultOnAtStartupOff", kDbPath), 0);
    EXPECT_EQ(ReadHeader().force_on_at_startup(), 0);
}

TEST_F(Installer, CurrentDatabaseProtectionAndForceOff) {
    EXPECT_EQ(Call("IsBrimvaultEnabled", nullptr), 0);
    EXPECT_EQ(Call("DoesCurrentDBVersionMatch", nullptr), 0);
    MakeDatabase();
    MakeDatabase("C:\\BV95\\LOCAL\\BVCURR.DB");
    EXPECT_EQ(Call("DoesCurrentDBVersionMatch", nullptr), 1);
    EXPECT_EQ(Call("IsBrimvaultEnabled", nullptr), 1);
    EXPECT_EQ(Call("ForceBVOff", kDbPath), 1);
    EXPECT_EQ(Call("IsBrimvaultEnabled", nullptr), 0);
    EXPECT_EQ(ReadHeader().protection_on(), 0);
    EXPECT_EQ(Call("ForceBVOff", kDbPath), 1); // already off
    EXPECT_EQ(Call("ForceBVOff", nullptr), 0);
}

TEST_F(Installer, ContainsSpaces) {
    EXPECT_EQ(Call("ContainsSpaces", "C:\\PROGRAM FILES"), 1);
    EXPECT_EQ(Call("ContainsSpaces", "A,B"), 1);
    EXPECT_EQ(Call("ContainsSpaces", "C:\\BV95"), 0);
    EXPECT_EQ(Call("ContainsSpaces", nullptr), 0);
}

TEST_F(Installer, NoLoaderWindowMeansNotRunningAndNothingToRemove) {
    EXPECT_EQ(Call("IsBrimvaultRunning", nullptr), 0);
    EXPECT_EQ(Call("RemoveBrimvaultFromMemory", nullptr), 0);
}

// ---- CONFIG.SYS ----

class InstallerNoBypass : public Installer {
    void EditHeader(SecurityDatabase& db) override { db.header.set_prevent_bypass(0); }
};

constexpr char kUpdateParameter[] = "\"C:\\BV95\\LOCAL\\BV.DB\",\"C:\\BV95\"";

TEST_F(Installer, ConfigSysGetsOneSwitchesAndOneDriverLineAtTheTop) {
    MakeDatabase();
    m.WriteHostFile(
        'C', "CONFIG.SYS",
        "DEVICE=C:\\WINDOWS\\HIMEM.SYS\r\nSWITCHES=/F /N\r\nDEVICE=C:\\OLDBV\\BRIMDRV.SYS\r\nFILES=40\r\n");
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", kUpdateParameter), 1);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), "SWITCHES= /F /N\r\n"
                                                 "DEVICE=C:\\BV95\\BRIMDRV.SYS\r\n"
                                                 "DEVICE=C:\\WINDOWS\\HIMEM.SYS\r\n"
                                                 "FILES=40\r\n");
    // Run again, the file stays the same: still one line of each.
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", kUpdateParameter), 1);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS").find("BRIMDRV"),
              m.ReadHostFile('C', "CONFIG.SYS").rfind("BRIMDRV"));
    // Nothing is left beside it.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(m.drive('C')))
        if (e.is_regular_file()) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"CONFIG.SYS", kReplaceLockFileName})); // the lock file stays
}

TEST_F(Installer, MissingConfigSysIsWrittenNew) {
    MakeDatabase();
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", kUpdateParameter), 1);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), "SWITCHES= /F /N\r\nDEVICE=C:\\BV95\\BRIMDRV.SYS\r\n");
}

TEST_F(InstallerNoBypass, WithoutBypassProtectionTheDriverLeaves) {
    MakeDatabase();
    m.WriteHostFile('C', "CONFIG.SYS",
                    "SWITCHES=/F /N\r\nDEVICE=C:\\BV95\\BRIMDRV.SYS\r\nREM keep\r\nFILES=40");
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", kUpdateParameter), 1);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), "REM keep\r\nFILES=40\r\n");
}

TEST_F(Installer, FailedConfigSysRewriteLeavesTheFileAndReturnsZero) {
    MakeDatabase();
    const std::string old = "FILES=40\r\nSWITCHES=/F\r\n";
    m.WriteHostFile('C', "CONFIG.SYS", old);
    // Another program holds CONFIG.SYS open without sharing: it cannot be read.
    w95::HANDLE held = w95::CreateFileA("C:\\CONFIG.SYS", w95::GENERIC_READ | w95::GENERIC_WRITE, 0, nullptr,
                                        w95::OPEN_EXISTING, w95::FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, w95::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", kUpdateParameter), 0);
    w95::CloseHandle(held);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), old);
    // A database that cannot be read leaves it too.
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", "\"C:\\NONE\\BV.DB\",\"C:\\BV95\""), 0);
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", "\"C:\\BV95\\LOCAL\\BV.DB\""), 0);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), old);
    // A line break in the installation directory would add lines of its own.
    EXPECT_EQ(Call("UpdateConfigAndAutoexec", "\"C:\\BV95\\LOCAL\\BV.DB\",\"C:\\BV\r\nSHELL=X.COM\""), 0);
    EXPECT_EQ(m.ReadHostFile('C', "CONFIG.SYS"), old);
}

// ---- remote update settings ----

class InstallerRemote : public Installer {
    void EditHeader(SecurityDatabase& db) override {
        db.header.extension.set_remote_in_use(1);
        db.header.extension.set_remote_path("\\\\SERVER\\BV\\BV.DB");
        db.header.extension.set_remote_password("netpass");
    }
};

std::string QueryValue(const char* name, w95::DWORD* type) {
    w95::HKEY key = nullptr;
    if (w95::RegOpenKeyExA(w95::HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvenmoor\\Brimvault", 0, w95::KEY_READ,
                           &key) != w95::ERROR_SUCCESS)
        return "<no key>";
    char data[300] = {};
    w95::DWORD size = sizeof data;
    w95::LONG rc = w95::RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<w95::BYTE*>(data), &size);
    w95::RegCloseKey(key);
    if (rc != w95::ERROR_SUCCESS) return "<none>";
    return std::string(data, size);
}

TEST_F(InstallerRemote, RemoteSettingsMoveToTheRegistry) {
    MakeDatabase();
    EXPECT_EQ(Call("WriteRemoteUpdateDataToRegistry", kDbPath), 1);
    w95::DWORD type = 0;
    EXPECT_EQ(QueryValue("Remoting", &type), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(type, w95::REG_BINARY);
    EXPECT_EQ(QueryValue("RemotePath", &type).c_str(), std::string("\\\\SERVER\\BV\\BV.DB"));
    EXPECT_EQ(type, w95::REG_SZ);
    EXPECT_EQ(QueryValue("RemotePassword", &type).c_str(), std::string("netpass"));
    auto h = ReadHeader();
    EXPECT_EQ(h.extension.remote_in_use(), 1);
    EXPECT_EQ(h.extension.remote_path(), "");
    EXPECT_EQ(h.extension.remote_password(), "");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Installer, RemoteSettingsWithoutTheFlagWriteOnlyRemoting) {
    MakeDatabase();
    EXPECT_EQ(Call("WriteRemoteUpdateDataToRegistry", kDbPath), 1);
    w95::DWORD type = 0;
    EXPECT_EQ(QueryValue("Remoting", &type), std::string("\0\0\0\0", 4));
    EXPECT_EQ(QueryValue("RemotePath", &type), "<none>");
    EXPECT_EQ(Call("WriteRemoteUpdateDataToRegistry", nullptr), 0);
    EXPECT_EQ(Call("WriteRemoteUpdateDataToRegistry", "C:\\NONE.DB"), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error Reading Local Database!"});
}

// ---- the access-file exception lists ----

TEST_F(Installer, FoundSystemFilesJoinEveryGroupsExceptionList) {
    MakeDatabase();
    m.WriteHostFile('C', "WINDOWS/WIN.INI", "x");
    m.WriteHostFile('C', "WINDOWS/SYSTEM.INI", "x");
    m.WriteHostFile('C', "WINDOWS/SYSTEM/PROTOCOL.INI", "x");
    m.WriteHostFile('C', "WINDOWS/NOTES.TXT", "x");
    std::filesystem::create_directories(m.drive('C') / "WINDOWS" / "DIR.INI");
    // Staff already holds one of them, in other letter case.
    m.WriteHostFile('C', "BV95/LOCAL/00000001.LFL", "[AccessibleFileExceptions]\r\nc:\\windows\\win.ini\r\n");

    EXPECT_EQ(Call("AddToAccessFileExceptListIfFnd", "*.INI,NOSUCH.DAT"), 0);

    auto read = [](const char* file) {
        OwnedStringList l;
        ReadListSection(l, file, "AccessibleFileExceptions");
        return l.Entries();
    };
    auto pupils = read("C:\\BV95\\LOCAL\\00000000.LFL");
    std::sort(pupils.begin(), pupils.end());
    EXPECT_EQ(pupils,
              (std::vector<std::string>{"C:\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\SYSTEM\\PROTOCOL.INI",
                                        "C:\\WINDOWS\\WIN.INI"}));
    auto staff = read("C:\\BV95\\LOCAL\\00000001.LFL");
    EXPECT_EQ(staff.size(), 3u);
    EXPECT_EQ(staff.front(), "c:\\windows\\win.ini");
    EXPECT_EQ(Call("AddToAccessFileExceptListIfFnd", nullptr), 0);
}

// A pattern that leaves the Windows directory by ".." lists the files where they are.
TEST_F(Installer, FoundFilesAreListedByTheirResolvedPaths) {
    MakeDatabase();
    m.WriteHostFile('C', "AUTOEXEC.BAT", "x");
    m.WriteHostFile('C', "WINDOWS/WIN.INI", "x");
    EXPECT_EQ(Call("AddToAccessFileExceptListIfFnd", "..\\AUTOEXEC.BAT,.\\WIN.INI"), 0);
    OwnedStringList l;
    ReadListSection(l, "C:\\BV95\\LOCAL\\00000000.LFL", "AccessibleFileExceptions");
    auto entries = l.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"C:\\AUTOEXEC.BAT", "C:\\WINDOWS\\WIN.INI"}));
}

TEST_F(Installer, NoDatabaseLeavesTheExceptionResultAtOne) {
    EXPECT_EQ(Call("AddToAccessFileExceptListIfFnd", "*.INI"), 1);
}

// A registry that cannot be used keeps the remote settings in the database.
TEST_F(InstallerRemote, RegistryFailureKeepsTheRemoteSettingsInTheDatabase) {
    {
        std::ofstream hive(m.session().machine().registry_file(), std::ios::binary | std::ios::trunc);
        hive << "this is no registry hive";
    }
    MakeDatabase();
    const std::string before = DbBytes();
    EXPECT_EQ(Call("WriteRemoteUpdateDataToRegistry", kDbPath), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error writing remote update data to the registry!"});
    EXPECT_EQ(DbBytes(), before);
    auto h = ReadHeader();
    EXPECT_EQ(h.extension.remote_path(), "\\\\SERVER\\BV\\BV.DB");
    EXPECT_EQ(h.extension.remote_password(), "netpass");
}

// ---- the loader window ----

// A loader that leaves at message 0x404 (wParam 0, lParam 0), and one that never leaves.
w95::LRESULT LeavingLoaderProc(w95::HWND hwnd, w95::UINT msg, w95::WPARAM wp, w95::LPARAM lp) {
    if (msg == 0x404 && wp == 0 && lp == 0) {
        w95::DestroyWindow(hwnd);
        return 0;
    }
    return w95::DefWindowProcA(hwnd, msg, wp, lp);
}

w95::HWND MakeLoaderWindow(w95::WNDPROC proc) {
    w95::WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "BVWinLdrWClass";
    w95::RegisterClassA(&wc);
    return w95::CreateWindowExA(0, "BVWinLdrWClass", "Brimvault", w95::WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
}

TEST_F(Installer, RunningLoaderIsAskedToLeave) {
    w95::HWND loader = MakeLoaderWindow(&LeavingLoaderProc);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(Call("IsBrimvaultRunning", nullptr), 1);
    EXPECT_EQ(Call("RemoveBrimvaultFromMemory", nullptr), 0);
    EXPECT_FALSE(w95::IsWindow(loader));
    EXPECT_EQ(Call("IsBrimvaultRunning", nullptr), 0);
}

TEST_F(Installer, LoaderThatStaysDoesNotHoldTheInstaller) {
    w95::HWND loader = MakeLoaderWindow(&w95::DefWindowProcA);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(Call("RemoveBrimvaultFromMemory", nullptr), 0);
    EXPECT_TRUE(w95::IsWindow(loader));
    EXPECT_EQ(Call("IsBrimvaultRunning", nullptr), 1);
}

} // namespace
} // namespace bv
