#include "w95/sim/machine.h"
#include "w95/text/ansi_case.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

namespace w95::sim {

namespace {
const char* KindName(DriveKind k) {
    switch (k) {
    case DriveKind::Floppy:
        return "floppy";
    case DriveKind::Removable:
        return "removable";
    case DriveKind::Fixed:
        return "fixed";
    case DriveKind::Remote:
        return "remote";
    case DriveKind::CdRom:
        return "cdrom";
    case DriveKind::RamDisk:
        return "ramdisk";
    }
    return "fixed";
}
// Accepts the names Save writes and the usual spellings ("CD-ROM", "RAM disk"), ignoring case.
std::optional<DriveKind> KindFromName(std::string s) {
    std::string key;
    for (char c : s)
        if (c != '-' && c != ' ' && c != '_') key += text::AnsiLower(c);
    for (DriveKind k : {DriveKind::Floppy, DriveKind::Removable, DriveKind::Fixed, DriveKind::Remote,
                        DriveKind::CdRom, DriveKind::RamDisk})
        if (key == KindName(k)) return k;
    if (key == "network") return DriveKind::Remote;
    if (key == "harddisk" || key == "hard") return DriveKind::Fixed;
    return std::nullopt;
}

std::string SerialText(DWORD serial) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X-%04X", serial >> 16, serial & 0xFFFF);
    return buf;
}

// "1A2B-3C4D" (as DIR and the drive's properties show it) or a number.
std::optional<DWORD> SerialFrom(const nlohmann::json& j) {
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xFFFFFFFFu) return j.get<DWORD>();
    if (!j.is_string()) return std::nullopt;
    std::string text = j.get<std::string>();
    std::string hex;
    for (char c : text)
        if (c != '-') hex += c;
    if (hex.empty() || hex.size() > 8 || (text.find('-') != std::string::npos && text.find('-') != 4) ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<DWORD>(std::stoul(hex, nullptr, 16));
}

// "\\SERVER\SHARE": two names, nothing more.
bool IsShareName(const std::string& unc) {
    if (unc.size() < 5 || unc[0] != '\\' || unc[1] != '\\') return false;
    std::size_t slash = unc.find('\\', 2);
    if (slash == std::string::npos || slash == 2 || slash + 1 >= unc.size()) return false;
    if (unc.find('\\', slash + 1) != std::string::npos) return false;
    for (char c : unc)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("/<>:\"|*?", c)) return false;
    return true;
}

// "C:\WINDOWS": a drive letter, a colon, a backslash.
bool IsDrivePath(const std::string& p) {
    return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\';
}
} // namespace

namespace {
// The machine's own files are never reached through symbolic links: a link planted in the machine
// directory would make a program read or write a file elsewhere.
std::string LinkProblem(const std::filesystem::path& file) {
    return file.string() + ": is a symbolic link; a machine's own files must be real files";
}

// Reads a file of the machine directory: a regular file, not followed through a symbolic link, opened
// without blocking (a FIFO in its place would block every program for ever).
bool ReadMachineFile(const std::filesystem::path& file, std::string& out, std::string& problem) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ELOOP ? LinkProblem(file) : file.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = file.string() + ": not a regular file";
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

// Writes `text` into a new file of the machine directory, created exclusively and not through a link.
// A leftover regular file of that name (an interrupted earlier write) is removed first.
bool WriteNewMachineFile(const std::filesystem::path& file, const std::string& text, std::string& problem) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            problem = S_ISLNK(st.st_mode) ? LinkProblem(file) : file.string() + ": not a regular file";
            return false;
        }
        ::unlink(file.c_str());
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = errno == ELOOP ? LinkProblem(file) : file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            problem = file.string() + ": cannot write the machine configuration";
            ::close(fd);
            ::unlink(file.c_str());
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        problem = file.string() + ": cannot write the machine configuration";
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

bool IsInside(const std::filesystem::path& real, const std::filesystem::path& real_dir) {
    auto rel = real.lexically_relative(real_dir);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// Files keep their Windows attributes and 8.3 names in extended attributes of the host files.
std::string CheckHostFileSystem(const std::filesystem::path& dir) {
    char b;
    if (::getxattr(dir.c_str(), "user.w95.probe", &b, 1) < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        return dir.string() +
               ": the host file system keeps no extended attributes (user.*), which a machine's files need";
    return {};
}
} // namespace

MachineConfig Machine::DefaultConfig() {
    MachineConfig c;
    c.drives.push_back(DriveConfig{'A', DriveKind::Floppy, "A", 0x1A2B3C4Du, "", true});
    c.drives.push_back(DriveConfig{'C', DriveKind::Fixed, "C", 0x2F4E1D07u, "BRIMLAB", true});
    return c;
}

std::string Machine::ConfigText() const {
    nlohmann::json j;
    j["computer_name"] = config_.computer_name;
    j["user_name"] = config_.user_name;
    j["version_major"] = config_.version_major;
    j["version_minor"] = config_.version_minor;
    j["build"] = config_.build;
    j["processor_type"] = config_.processor_type;
    j["color_bits"] = config_.color_bits;
    j["windows_dir"] = config_.windows_dir;
    j["system_dir"] = config_.system_dir;
    j["drives"] = nlohmann::json::array();
    for (const auto& d : config_.drives) {
        std::error_code ec;
        auto rel = std::filesystem::relative(d.host, dir_, ec);
        bool inside = !ec && !rel.empty() && *rel.begin() != "..";
        nlohmann::json jd = {{"letter", std::string(1, d.letter)},
                             {"type", KindName(d.kind)},
                             {"host", inside ? rel.generic_string() : d.host.string()},
                             {"serial", SerialText(d.serial)},
                             {"label", d.label},
                             {"media_present", d.media_present},
                             {"write_protected", d.write_protected}};
        if (d.outside_machine) jd["outside_machine"] = true;
        j["drives"].push_back(std::move(jd));
    }
    j["shares"] = nlohmann::json::array();
    for (const auto& s : config_.shares)
        j["shares"].push_back({{"unc", s.unc},
                               {"host", s.host.string()},
                               {"password", s.password},
                               {"read_only", s.read_only}});
    // A host path that is not UTF-8 gets replacement characters rather than stopping the write.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

bool Machine::Save(std::string* error) const {
    auto file = config_file();
    auto tmp = file;
    tmp += ".new";
    std::string problem;
    if (!WriteNewMachineFile(tmp, ConfigText(), problem)) {
        if (error) *error = problem;
        return false;
    }
    if (struct stat st{}; ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ::unlink(tmp.c_str());
        if (error) *error = S_ISLNK(st.st_mode) ? LinkProblem(file) : file.string() + ": not a regular file";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        if (error) *error = file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<Machine> Machine::Create(const std::filesystem::path& dir, MachineConfig config, bool overwrite,
                                       std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) *error = dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    auto abs = std::filesystem::absolute(dir);
    if (std::string problem = CheckHostFileSystem(abs); !problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    if (!overwrite) {
        if (std::filesystem::exists(std::filesystem::symlink_status(abs / "machine.json", ec))) {
            if (error)
                *error = (abs / "machine.json").string() +
                         ": a machine exists here already (use --force to replace it)";
            return std::nullopt;
        }
        // Anything but empty folders may be someone's files (or a machine without its configuration).
        for (auto it = std::filesystem::recursive_directory_iterator(abs, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
            if (error)
                *error = abs.string() + ": the folder is not empty (" +
                         it->path().lexically_relative(abs).string() +
                         "); use --force to create a machine in it";
            return std::nullopt;
        }
        if (ec) {
            if (error) *error = abs.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    for (auto& d : config.drives) {
        if (d.host.empty()) d.host = std::string(1, d.letter);
        if (!d.host.is_absolute()) d.host = abs / d.host;
        std::filesystem::create_directories(d.host, ec);
        if (ec) {
            if (error) *error = d.host.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    Machine m(abs, std::move(config));
    // The Windows folders, on the drive their paths name.
    for (const std::string& win :
         {m.config_.windows_dir, m.config_.system_dir, m.config_.windows_dir + "\\TEMP"}) {
        if (win.size() < 3 || win[1] != ':') continue;
        const DriveConfig* d = m.drive(win[0]);
        if (!d) continue;
        std::filesystem::path p = d->host;
        std::string rest = win.substr(3);
        std::size_t start = 0;
        while (start <= rest.size()) {
            std::size_t end = rest.find('\\', start);
            if (end == std::string::npos) end = rest.size();
            if (end > start) p /= rest.substr(start, end - start);
            start = end + 1;
        }
        std::filesystem::create_directories(p, ec);
    }
    if (!m.Save(error)) return std::nullopt;
    return m;
}

std::filesystem::path Machine::ResolveDirectory(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* env = std::getenv("BRIMVAULT_MACHINE"); env && *env) return env;
    return "machine";
}

const DriveConfig* Machine::drive(char letter) const {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const auto& d : config_.drives)
        if (d.letter == letter) return &d;
    return nullptr;
}

std::optional<Machine> Machine::Open(const std::filesystem::path& dir, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<Machine> {
        if (error) *error = what;
        return std::nullopt;
    };
    std::error_code ec;
    auto abs = std::filesystem::absolute(dir, ec);
    if (ec) return fail(dir.string() + ": " + ec.message());
    auto file = abs / "machine.json";
    if (!std::filesystem::is_directory(abs, ec))
        return fail(abs.string() + ": no machine directory here (create one with 'bvsim machine init')");
    std::string content, problem;
    if (struct stat st{}; ::lstat(file.c_str(), &st) != 0 && errno == ENOENT)
        return fail(file.string() + ": no machine configuration here (create one with 'bvsim machine init')");
    if (!ReadMachineFile(file, content, problem)) return fail(problem);
    return FromText(abs, content, error);
}

std::optional<Machine> Machine::FromText(const std::filesystem::path& abs, std::string_view content,
                                         std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<Machine> {
        if (error) *error = what;
        return std::nullopt;
    };
    std::error_code ec;
    std::string problem;
    const auto file = abs / "machine.json";
    const std::string where = file.string() + ": ";
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(content);
    } catch (const std::exception& e) {
        return fail(where + "not a valid machine configuration: " + e.what());
    }
    if (!j.is_object()) return fail(where + "not a valid machine configuration: expected an object");
    const std::filesystem::path real_dir = std::filesystem::weakly_canonical(abs, ec);
    if (ec) return fail(abs.string() + ": " + ec.message());
    MachineConfig c;
    // Reads an optional field, keeping the default; a value of the wrong type is a problem.
    auto text = [&](const nlohmann::json& o, const char* key, std::string& out, const std::string& ctx) {
        if (!o.contains(key)) return;
        if (!o[key].is_string())
            problem = ctx + "'" + key + "' must be a text";
        else
            out = o[key].get<std::string>();
    };
    auto number = [&](const nlohmann::json& o, const char* key, DWORD& out, const std::string& ctx) {
        if (!o.contains(key)) return;
        if (!o[key].is_number_unsigned() || o[key].get<std::uint64_t>() > 0xFFFFFFFFu)
            problem = ctx + "'" + key + "' must be a number";
        else
            out = o[key].get<DWORD>();
    };
    auto flag = [&](const nlohmann::json& o, const char* key, bool& out, const std::string& ctx) {
        if (!o.contains(key)) return;
        if (!o[key].is_boolean())
            problem = ctx + "'" + key + "' must be true or false";
        else
            out = o[key].get<bool>();
    };
    text(j, "computer_name", c.computer_name, "");
    text(j, "user_name", c.user_name, "");
    number(j, "version_major", c.version_major, "");
    number(j, "version_minor", c.version_minor, "");
    number(j, "build", c.build, "");
    number(j, "processor_type", c.processor_type, "");
    text(j, "windows_dir", c.windows_dir, "");
    text(j, "system_dir", c.system_dir, "");
    number(j, "color_bits", c.color_bits, "");
    if (problem.empty() && c.color_bits != 4 && c.color_bits != 8 && c.color_bits != 16 &&
        c.color_bits != 24 && c.color_bits != 32)
        problem = "'color_bits' must be 4, 8, 16, 24 or 32";
    if (!problem.empty()) return fail(where + problem);
    if (!j.contains("drives") || !j["drives"].is_array())
        return fail(where + "'drives' is missing or not a list");
    for (std::size_t i = 0; i < j["drives"].size(); ++i) {
        const auto& jd = j["drives"][i];
        std::string ctx = "drive " + std::to_string(i + 1) + ": ";
        if (!jd.is_object()) return fail(where + ctx + "expected an object");
        DriveConfig d;
        std::string letter;
        text(jd, "letter", letter, ctx);
        if (!problem.empty()) return fail(where + problem);
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
            return fail(where + ctx + "letter '" + letter + "' is not a letter A-Z");
        d.letter = text::AnsiUpper(letter[0]);
        ctx = std::string("drive ") + d.letter + ": ";
        std::string type;
        text(jd, "type", type, ctx);
        if (!problem.empty()) return fail(where + problem);
        auto kind = KindFromName(type);
        if (!kind)
            return fail(where + ctx + "unknown type '" + type +
                        "' (floppy, removable, fixed, remote, cdrom or ramdisk)");
        d.kind = *kind;
        std::string host = std::string(1, d.letter);
        text(jd, "host", host, ctx);
        if (host.empty()) problem = ctx + "'host' is empty";
        if (jd.contains("serial")) {
            auto serial = SerialFrom(jd["serial"]);
            if (!serial) return fail(where + ctx + "'serial' must be a number or XXXX-XXXX in hex");
            d.serial = *serial;
        }
        text(jd, "label", d.label, ctx);
        flag(jd, "media_present", d.media_present, ctx);
        flag(jd, "write_protected", d.write_protected, ctx);
        flag(jd, "outside_machine", d.outside_machine, ctx);
        if (!problem.empty()) return fail(where + problem);
        d.host = std::filesystem::path(host).is_absolute() ? std::filesystem::path(host) : abs / host;
        // Resolved once, here: a real folder (or none yet), inside the machine unless it says otherwise.
        auto status = std::filesystem::symlink_status(d.host, ec);
        if (std::filesystem::is_symlink(status))
            return fail(where + ctx + "folder " + d.host.string() +
                        " is a symbolic link; a drive needs a real folder");
        if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
            return fail(where + ctx + d.host.string() + " is not a folder");
        d.host = std::filesystem::weakly_canonical(d.host, ec);
        if (ec) return fail(where + ctx + "folder " + host + ": " + ec.message());
        if (!d.outside_machine && !IsInside(d.host, real_dir))
            return fail(where + ctx + "folder " + d.host.string() +
                        " is outside the machine directory (\"outside_machine\": true allows it)");
        for (const auto& other : c.drives)
            if (other.letter == d.letter) return fail(where + ctx + "listed twice");
        c.drives.push_back(std::move(d));
    }
    if (j.contains("shares")) {
        if (!j["shares"].is_array()) return fail(where + "'shares' is not a list");
        std::set<std::string> seen; // folded names
        for (std::size_t i = 0; i < j["shares"].size(); ++i) {
            const auto& js = j["shares"][i];
            std::string ctx = "share " + std::to_string(i + 1) + ": ";
            if (!js.is_object()) return fail(where + ctx + "expected an object");
            ShareConfig sh;
            std::string host;
            text(js, "unc", sh.unc, ctx);
            text(js, "host", host, ctx);
            text(js, "password", sh.password, ctx);
            flag(js, "read_only", sh.read_only, ctx);
            if (!problem.empty()) return fail(where + problem);
            if (!IsShareName(sh.unc)) return fail(where + ctx + "'" + sh.unc + "' is not \\\\SERVER\\SHARE");
            if (host.empty()) return fail(where + ctx + "'host' is missing");
            sh.host = std::filesystem::path(host).is_absolute() ? std::filesystem::path(host) : abs / host;
            if (!seen.insert(text::AnsiUpper(sh.unc)).second)
                return fail(where + ctx + sh.unc + " is listed twice");
            c.shares.push_back(std::move(sh));
        }
    }
    Machine m(abs, std::move(c));
    // The Windows folders must lie on a drive of this machine, whose folder exists.
    for (const auto& [key, value] :
         {std::pair<const char*, const std::string&>{"windows_dir", m.config_.windows_dir},
          {"system_dir", m.config_.system_dir}}) {
        if (!IsDrivePath(value))
            return fail(where + "'" + key + "' (" + value + ") is not a path like C:\\WINDOWS");
        const DriveConfig* d = m.drive(value[0]);
        if (!d) return fail(where + "'" + key + "' (" + value + ") is on a drive the machine does not have");
        if (!std::filesystem::is_directory(d->host, ec))
            return fail(where + "drive " + std::string(1, d->letter) + ": folder " + d->host.string() +
                        " does not exist");
    }
    if (std::string bad = CheckHostFileSystem(abs); !bad.empty()) return fail(bad);
    return m;
}

} // namespace w95::sim
