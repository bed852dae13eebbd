#include "setup/config_sys.h"
#include "database/ansi_text.h"

#include <algorithm>

namespace bv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// First word "REM" or ";" (after leading blanks), in the upper-case copy.
bool IsCommentLine(std::string_view upper) {
    std::size_t i = upper.find_first_not_of(" \t");
    if (i == std::string_view::npos) return false;
    std::string_view rest = upper.substr(i);
    if (rest.front() == ';') return true;
    return rest.starts_with("REM") && (rest.size() == 3 || !IsWordChar(rest[3]));
}

// Blanks every /F, /N, -F and -N switch of a SWITCHES line (in both copies, which have the same length),
// collapses runs of blanks, and tells whether any other switch is left.
bool StripDriverSwitches(std::string& line, std::string& upper) {
    for (std::size_t i = 0; i + 1 < upper.size(); ++i) {
        if ((upper[i] == '/' || upper[i] == '-') && (upper[i + 1] == 'F' || upper[i + 1] == 'N')) {
            line[i] = line[i + 1] = ' ';
            upper[i] = upper[i + 1] = ' ';
        }
    }
    auto collapse = [](std::string& s) {
        auto end = std::unique(s.begin(), s.end(), [](char a, char b) { return a == ' ' && b == ' '; });
        s.erase(end, s.end());
    };
    collapse(line);
    collapse(upper);
    return upper.find_first_of("/-") != std::string::npos;
}

// Whether the line stays, with its SWITCHES switches removed in place.
bool KeepLine(std::string& line) {
    std::string upper(line);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c))); });
    if (IsCommentLine(upper)) return true;
    if (upper.find("BRIMDRV.SYS") != std::string::npos && upper.find("DEVICE=") != std::string::npos)
        return false;
    if (upper.find("SWITCHES") != std::string::npos) {
        if (line.size() < 3) return true;
        return StripDriverSwitches(line, upper);
    }
    return true;
}

} // namespace

std::string DriverPath(std::string_view install_dir) {
    std::string path(install_dir);
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += kDriverFileName;
    return path;
}

std::string RewriteConfigSys(std::string_view old_file, std::optional<std::string_view> driver) {
    std::string out;
    out.reserve(old_file.size() + 64);
    if (driver) {
        out += "SWITCHES=";
        for (char letter : std::string_view("FN")) {
            out += " /";
            out += letter;
        }
        out += kLineEnd;
        out += "DEVICE=";
        out += *driver;
        out += kLineEnd;
    }
    std::size_t pos = 0;
    while (pos < old_file.size()) {
        std::size_t lf = old_file.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? old_file.size() : lf;
        std::string_view raw = old_file.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        pos = lf == std::string_view::npos ? old_file.size() : lf + 1;
        std::string line(raw);
        if (KeepLine(line)) {
            out += line;
            out += kLineEnd;
        }
    }
    return out;
}

} // namespace bv
