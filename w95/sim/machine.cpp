#include "w95/sim/machine.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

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
std::optional<DriveKind> KindFromName(const std::string& s) {
    for (DriveKind k : {DriveKind::Floppy, DriveKind::Removable, DriveKind::Fixed, DriveKind::Remote,
                        DriveKind::CdRom, DriveKind::RamDisk})
        if (s == KindName(k)) return k;
    return std::nullopt;
}
} // namespace

MachineConfig Machine::DefaultConfig() {
    MachineConfig c;
    c.drives.push_back(DriveConfig{'A', DriveKind::Floppy, "A", 0x1A2B3C4Du, "", true});
    c.drives.push_back(DriveConfig{'C', DriveKind::Fixed, "C", 0x2F4E1D07u, "BRIMLAB", true});
    return c;
}

bool Machine::Save(std::string* error) const {
    nlohmann::json j;
    j["computer_name"] = config_.computer_name;
    j["user_name"] = config_.user_name;
    j["version_major"] = config_.version_major;
    j["version_minor"] = config_.version_minor;
    j["build"] = config_.build;
    j["processor_type"] = config_.processor_type;
    j["windows_dir"] = config_.windows_dir;
    j["system_dir"] = config_.system_dir;
    j["drives"] = nlohmann::json::array();
    for (const auto& d : config_.drives) {
        std::error_code ec;
        auto rel = std::filesystem::relative(d.host, dir_, ec);
        bool inside = !ec && !rel.empty() && *rel.begin() != "..";
        j["drives"].push_back({{"letter", std::string(1, d.letter)},
                               {"type", KindName(d.kind)},
                               {"host", inside ? rel.generic_string() : d.host.string()},
                               {"serial", d.serial},
                               {"label", d.label},
                               {"media_present", d.media_present}});
    }
    j["shares"] = nlohmann::json::array();
    for (const auto& s : config_.shares)
        j["shares"].push_back({{"unc", s.unc}, {"host", s.host.string()}, {"password", s.password}});
    auto file = config_file();
    auto tmp = file;
    tmp += ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << '\n';
        if (!out.flush()) {
            if (error) *error = tmp.string() + ": cannot write the machine configuration";
            return false;
        }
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
    if (!overwrite && std::filesystem::exists(abs / "machine.json")) {
        if (error)
            *error = (abs / "machine.json").string() +
                     ": a machine exists here already (use --force to replace it)";
        return std::nullopt;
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
    for (const std::string& win : {m.config_.windows_dir, m.config_.system_dir}) {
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
    std::ifstream in(file);
    if (!in)
        return fail(file.string() + ": no machine configuration here (create one with 'bvsim machine init')");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        return fail(file.string() + ": not a valid machine configuration: " + e.what());
    }
    MachineConfig c;
    try {
        c.computer_name = j.value("computer_name", c.computer_name);
        c.user_name = j.value("user_name", c.user_name);
        c.version_major = j.value("version_major", c.version_major);
        c.version_minor = j.value("version_minor", c.version_minor);
        c.build = j.value("build", c.build);
        c.processor_type = j.value("processor_type", c.processor_type);
        c.windows_dir = j.value("windows_dir", c.windows_dir);
        c.system_dir = j.value("system_dir", c.system_dir);
        if (!j.contains("drives") || !j["drives"].is_array())
            return fail(file.string() + ": 'drives' is missing or not a list");
        for (const auto& jd : j["drives"]) {
            DriveConfig d;
            std::string letter = jd.at("letter").get<std::string>();
            if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
                return fail(file.string() + ": drive letter '" + letter + "' is not a letter A-Z");
            d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
            auto kind = KindFromName(jd.at("type").get<std::string>());
            if (!kind)
                return fail(file.string() + ": drive " + letter + ": unknown type '" +
                            jd.at("type").get<std::string>() + "'");
            d.kind = *kind;
            std::filesystem::path host = jd.value("host", std::string(1, d.letter));
            d.host = host.is_absolute() ? host : abs / host;
            d.serial = jd.value("serial", 0u);
            d.label = jd.value("label", std::string());
            d.media_present = jd.value("media_present", true);
            for (const auto& other : c.drives)
                if (other.letter == d.letter)
                    return fail(file.string() + ": drive " + letter + " is listed twice");
            c.drives.push_back(std::move(d));
        }
        if (j.contains("shares")) {
            for (const auto& js : j["shares"]) {
                ShareConfig s;
                s.unc = js.at("unc").get<std::string>();
                std::filesystem::path host = js.at("host").get<std::string>();
                s.host = host.is_absolute() ? host : abs / host;
                s.password = js.value("password", std::string());
                c.shares.push_back(std::move(s));
            }
        }
    } catch (const std::exception& e) {
        return fail(file.string() + ": not a valid machine configuration: " + e.what());
    }
    return Machine(abs, std::move(c));
}

} // namespace w95::sim
