#include "sweep/sweep_rules.h"

#include "database/ansi_text.h"

namespace bv {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Characters no Windows file name holds; wildcards above all must never reach a directory search.
bool IsForbiddenInPath(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

} // namespace

std::string SweepFold(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return out;
}

// Both texts already upper-cased.
bool IsFoldedPathWithinDirectory(std::string_view dir, std::string_view p) {
    if (dir.empty() || dir.size() > p.size()) return false;
    const bool dir_starts_at_boundary = IsSeparator(dir.front());
    const bool dir_ends_at_boundary = IsSeparator(dir.back());
    // Every occurrence is a chance: "TEMP" inside C:\MYTEMP\TEMP\X.TXT first matches inside MYTEMP.
    for (std::size_t at = p.find(dir); at != std::string_view::npos; at = p.find(dir, at + 1)) {
        const std::size_t end = at + dir.size();
        const bool start_ok = at == 0 || dir_starts_at_boundary || IsSeparator(p[at - 1]);
        const bool end_ok = end == p.size() || dir_ends_at_boundary || IsSeparator(p[end]);
        if (start_ok && end_ok) return true;
    }
    return false;
}

bool IsPathWithinDirectory(std::string_view directory, std::string_view path) {
    return IsFoldedPathWithinDirectory(SweepFold(directory), SweepFold(path));
}

std::optional<std::string> NormalizeNewFilesLine(std::string_view line) {
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // The list is read with a 260-byte line buffer: 259 characters and the terminator.
    if (line.empty() || line.size() >= 260) return std::nullopt;
    if (line.size() < 3 || !IsDriveLetter(line[0]) || line[1] != ':' || !IsSeparator(line[2]))
        return std::nullopt; // relative, drive-relative ("C:X"), UNC or not a path at all
    for (char c : line)
        if (IsForbiddenInPath(static_cast<unsigned char>(c))) return std::nullopt;
    if (line.find(':', 2) != std::string_view::npos) return std::nullopt; // no name holds a colon
    std::string out;
    out.reserve(line.size());
    out += static_cast<char>(AnsiToUpper(static_cast<unsigned char>(line[0])));
    out += ':';
    std::size_t i = 2;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]))
            ++i;
        std::string_view component = line.substr(start, i - start);
        if (component.empty()) break;
        if (component == "." || component == "..") return std::nullopt;
        out += '\\';
        out += component;
    }
    if (out.size() == 2) return std::nullopt; // the root of a drive is nothing to delete
    return out;
}

const char* KeepReasonText(KeepReason reason) {
    switch (reason) {
    case KeepReason::None:
        return "not authorised";
    case KeepReason::FloppyDrive:
        return "on a floppy drive";
    case KeepReason::NotFixedDisk:
        return "not on a fixed disk or RAM disk";
    case KeepReason::ExcludedExtension:
        return "excluded extension";
    case KeepReason::ExcludedDirectory:
        return "in an excluded directory";
    case KeepReason::KeptFile:
        return "accessible file of a group";
    }
    return "";
}

SplitPathParts SplitSweepPath(std::string_view path) {
    SplitPathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    std::size_t last_sep = path.find_last_of("\\/");
    std::string_view file = path;
    if (last_sep != std::string_view::npos) {
        parts.dir = std::string(path.substr(0, last_sep + 1));
        file = path.substr(last_sep + 1);
    }
    std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) {
        parts.name = std::string(file.substr(0, dot));
        parts.ext = std::string(file.substr(dot));
    } else {
        parts.name = std::string(file);
    }
    return parts;
}

bool IsFloppyPath(std::string_view drive) {
    const std::string d = SweepFold(drive);
    return d.find("A:") != std::string::npos || d.find("B:") != std::string::npos;
}

KeepReason SweepRules::Check(std::string_view path, bool is_directory, bool fixed_disk) const {
    const SplitPathParts parts = SplitSweepPath(path);
    if (IsFloppyPath(parts.drive)) return KeepReason::FloppyDrive;
    if (!fixed_disk) return KeepReason::NotFixedDisk;
    if (extensions_.Contains(parts.ext)) return KeepReason::ExcludedExtension;
    std::string directory = parts.drive + parts.dir;
    while (!directory.empty() && IsSeparator(directory.back()))
        directory.pop_back();
    const std::string folded_directory = SweepFold(directory);
    const std::string folded_path = is_directory ? SweepFold(path) : std::string();
    for (const std::string& excluded : directories_) {
        if (IsFoldedPathWithinDirectory(excluded, folded_directory)) return KeepReason::ExcludedDirectory;
        // An excluded directory that is itself listed as new stays too (the install directory above all).
        if (is_directory && IsFoldedPathWithinDirectory(excluded, folded_path))
            return KeepReason::ExcludedDirectory;
    }
    if (kept_.Contains(path)) return KeepReason::KeptFile;
    return KeepReason::None;
}

} // namespace bv
