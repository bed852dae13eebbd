#include "tools/bvsim/demo.h"

#include <cstdio>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/driver_requests.h"
#include "outside/protection_driver.h"
#include "sweep/sweep.h"
#include "tools/common/install.h"
#include "w95/sim/host.h"
#include "w95/sim/machine.h"
#include "w95/windows.h"

namespace bvsim {

namespace {

const char* ClassText(int user_class) {
    switch (user_class) {
    case bv::UserClassStartup:
        return "start-up group";
    case bv::UserClassSingleUser:
        return "single-user group";
    case bv::UserClassUnique:
        return "unique group";
    case bv::UserClassOrdinary:
        return "group";
    }
    return "group of an unknown class";
}

// What a pupil's programs leave behind in a day, written through the platform as any program writes. A file
// that exists already is someone's: the demo leaves it as it is.
bool SaveFile(const char* path, const std::string& text) {
    w95::HANDLE h = w95::CreateFileA(path, w95::GENERIC_WRITE, 0, nullptr, w95::CREATE_NEW,
                                     w95::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == w95::INVALID_HANDLE_VALUE && w95::GetLastError() == w95::ERROR_FILE_EXISTS) {
        std::printf("  left    %s (it exists already; the demo writes only files of its own)\n", path);
        return false;
    }
    if (h == w95::INVALID_HANDLE_VALUE) {
        std::printf("  could not save %s (error %u)\n", path, w95::GetLastError());
        return false;
    }
    w95::DWORD written = 0;
    w95::WriteFile(h, text.data(), static_cast<w95::DWORD>(text.size()), &written, nullptr);
    w95::CloseHandle(h);
    std::printf("  saved   %s\n", path);
    return true;
}

void MakeFolder(const char* path) {
    if (w95::CreateDirectoryA(path, nullptr)) std::printf("  folder  %s\n", path);
}

// The sweep's decisions, as an administrator's list.
class DemoSweepObserver : public bv::SweepObserver {
public:
    void Decided(std::string_view path, bv::SweepAction action, bv::KeepReason reason) override {
        if (action == bv::SweepAction::Kept)
            std::printf("  kept    %.*s (%s)\n", static_cast<int>(path.size()), path.data(),
                        bv::KeepReasonText(reason));
        else
            std::printf("  %-7s %.*s\n", bv::SweepActionText(action), static_cast<int>(path.size()),
                        path.data());
    }
};

bool ShowGroups() {
    bv::SecurityDatabase db;
    bv::InitDatabase(db, bv::DatabaseLocal);
    bv::DbError err = bv::ReadDatabase(db);
    if (err != bv::DbOk) {
        std::printf("  %s: error %d: %s\n", db.path, static_cast<int>(err), bv::DbErrorMessage(err));
        return false;
    }
    std::printf("Groups in %s:\n", db.path);
    int cursor = bv::HasUsers(db);
    while (const bv::UserRecord* u = bv::NextUser(db, cursor))
        std::printf("  %-16.*s %-18s list file %.*s\n", static_cast<int>(u->name().size()), u->name().data(),
                    ClassText(u->user_class()), static_cast<int>(u->list_file().size()),
                    u->list_file().data());
    return true;
}

// Switches the clean sweep on in LOCAL\BV.DB, under the driver's administrator access as every database
// write of the system is made, so that the rewrite itself is not recorded as a new file.
bool SwitchSweepOn() {
    bv::SecurityDatabase db;
    bv::InitDatabase(db, bv::DatabaseLocal);
    if (bv::ReadDatabase(db) != bv::DbOk) return false;
    db.header.set_sweep_at_startup(1);
    // Without the driver nothing is recorded and there is nothing to raise: the write goes ahead either way.
    (void)bv::RaiseDriverAdminAccess();
    bv::DbError err = bv::WriteDatabase(db);
    (void)bv::LowerDriverAdminAccess();
    if (err != bv::DbOk) {
        std::printf("  writing %s: error %d: %s\n", db.path, static_cast<int>(err), bv::DbErrorMessage(err));
        return false;
    }
    std::printf("Switched \"Remove Unauthorized Files from the Hard Disk at Startup\" on in %s\n", db.path);
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    std::string out;
    w95::HANDLE h = w95::CreateFileA(path.c_str(), w95::GENERIC_READ, w95::FILE_SHARE_READ, nullptr,
                                     w95::OPEN_EXISTING, 0, nullptr);
    if (h == w95::INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    w95::DWORD got = 0;
    while (w95::ReadFile(h, buf, sizeof buf, &got, nullptr) && got)
        out.append(buf, got);
    w95::CloseHandle(h);
    return out;
}

void PrintIndented(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) std::printf("  %s\n", line.c_str());
        start = end + 1;
    }
}

} // namespace

int RunDemo(const std::filesystem::path& dir) {
    std::string error;
    std::error_code ec;
    if (!std::filesystem::exists(dir / "machine.json", ec)) {
        auto m = w95::sim::Machine::Create(dir, w95::sim::Machine::DefaultConfig(), false, &error);
        if (!m) {
            std::fprintf(stderr, "bvsim: %s\n", error.c_str());
            return 1;
        }
        w95::sim::Session setup(*m);
        setup.AdoptHostThread(setup.CreateProcess("A:\\SETUP.EXE", "A:\\SETUP.EXE"));
        if (!bvtools::InstallBrimvault(&error)) {
            std::fprintf(stderr, "bvsim: installing Brimvault: %s\n", error.c_str());
            return 1;
        }
        std::printf("Created machine %s with Brimvault installed in C:\\BV95\\\n\n", m->directory().c_str());
    }

    // ---- the school day: protection on, a pupil saves files ----
    {
        auto host = w95::sim::StartProgram(dir.string(), "C:\\WINDOWS\\EXPLORER.EXE", "EXPLORER.EXE", &error);
        if (!host) {
            std::fprintf(stderr, "bvsim: %s\n", error.c_str());
            return 1;
        }
        auto& session = *host->session;
        std::printf("== Windows starts on %s (user %s)\n", session.machine().config().computer_name.c_str(),
                    session.machine().config().user_name.c_str());
        auto& driver = outside::StartProtectionDriver(session);
        if (!ShowGroups() || !SwitchSweepOn()) return 1;
        w95::WORD active = 0, floppy = 0;
        if (bv::GetDriverState(&active, &floppy) == bv::DbOk)
            std::printf("Protection driver \\\\.\\BVVXD: protection %s\n", active ? "active" : "inactive");

        std::printf("\n== A pupil works\n");
        MakeFolder("C:\\GAMES");
        MakeFolder("C:\\GAMES\\CHESS");
        SaveFile("C:\\GAMES\\CHESS\\CHESS.EXE", "MZ not really a game");
        SaveFile("C:\\WINDOWS\\TEMP\\~WRL0001.TMP", "scratch");
        MakeFolder("C:\\My Documents");
        SaveFile("C:\\My Documents\\Homework about volcanoes.doc", "Volcanoes are mountains that ...");
        MakeFolder("C:\\WINDOWS\\DESKTOP");
        SaveFile("C:\\WINDOWS\\DESKTOP\\Chess.lnk", "a shortcut");
        MakeFolder("C:\\WINDOWS\\INF");
        SaveFile("C:\\WINDOWS\\INF\\CHESS.INF", "[Version]");
        SaveFile("A:\\HOMEWORK.TXT", "taken home on a floppy disk");

        std::printf("\nNew files the driver recorded in %s:\n", driver.new_files_path.c_str());
        PrintIndented(ReadWholeFile(driver.new_files_path));
        std::printf("\nThe driver's message log:\n");
        PrintIndented(outside::DriverLogText(session));
    }

    // ---- the next start-up: the clean sweep ----
    {
        auto host =
            w95::sim::StartProgram(dir.string(), "C:\\BV95\\SWEEP.EXE", "C:\\BV95\\SWEEP.EXE", &error);
        if (!host) {
            std::fprintf(stderr, "bvsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("\n== Windows starts again: the clean sweep\n");
        DemoSweepObserver observer;
        bv::SweepReport report = bv::RunSweep(observer);
        if (report.outcome != bv::SweepOutcome::Completed) {
            std::printf("  the sweep did not run (database error %d)\n", report.database_error);
            return 1;
        }
        std::printf("Swept %zu candidates: %zu deleted, %zu kept, %zu failed\n", report.candidates,
                    report.deleted, report.kept, report.failed);

        std::printf("\nWhat the machine saw (transcript):\n");
        for (const auto& e : host->session->transcript().entries())
            if (e.kind.starts_with(std::string(w95::sim::kind::File) + ".") ||
                e.kind.starts_with(std::string(w95::sim::kind::Dir) + "."))
                std::printf("  %s: %s\n", e.kind.c_str(), e.text.c_str());
    }
    return 0;
}

} // namespace bvsim
