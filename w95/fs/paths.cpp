// Windows path parsing: drive letters, UNC names, current directories, "." and "..", name rules.
#include <cctype>
#include <cstring>

#include "w95/fs/fs_internal.h"

namespace w95::fsi {

std::string WinPath::Root() const {
    if (letter) return std::string(1, letter) + ":";
    return "\\\\" + server + "\\" + share;
}

std::string WinPath::TextOf(std::size_t count) const {
    std::string out = Root();
    if (count == 0) return out + "\\";
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        out += '\\';
        out += parts[i];
    }
    return out;
}

std::string WinPath::Text() const {
    return TextOf(parts.size());
}

namespace {
// Splits `text` at "\" (after "/" became "\") and applies the names to `parts`.
DWORD ApplyNames(std::string_view text, std::vector<std::string>& parts, ParseMode mode, bool& trailing) {
    trailing = !text.empty() && text.back() == '\\';
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\\', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(start, end - start);
        bool last = end == text.size();
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // Windows drops trailing dots and spaces from a name (a pattern keeps them: "*." means no extension).
        bool pattern =
            mode == ParseMode::Pattern && last && name.find_first_of("*?") != std::string_view::npos;
        while (!pattern && !name.empty() && (name.back() == '.' || name.back() == ' '))
            name.remove_suffix(1);
        if (name.empty()) return ERROR_INVALID_NAME;
        if (name.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
        for (char c : name) {
            if (IsIllegalNameChar(c)) return ERROR_INVALID_NAME;
            if (IsWildcard(c) && !(mode == ParseMode::Pattern && last)) return ERROR_INVALID_NAME;
        }
        parts.emplace_back(name);
    }
    return 0;
}
} // namespace

DWORD ParsePath(LPCSTR path, WinPath& out, ParseMode mode) {
    out = WinPath{};
    if (!path || !*path) return ERROR_PATH_NOT_FOUND;
    std::size_t len = std::strlen(path);
    if (len >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    std::string text(path, len);
    for (char& c : text)
        if (c == '/') c = '\\';
    std::string_view rest = text;
    if (rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') {
        rest.remove_prefix(2);
        std::size_t a = rest.find('\\');
        std::string_view server = rest.substr(0, a);
        std::string_view share;
        if (a != std::string_view::npos) {
            rest.remove_prefix(a + 1);
            std::size_t b = rest.find('\\');
            share = rest.substr(0, b);
            rest = b == std::string_view::npos ? std::string_view() : rest.substr(b);
        } else {
            rest = {};
        }
        if (server.empty() || share.empty() || server == "." || server == "?") return ERROR_BAD_NETPATH;
        for (char c : std::string(server) + std::string(share))
            if (IsIllegalNameChar(c) || IsWildcard(c)) return ERROR_INVALID_NAME;
        out.server = server;
        out.share = share;
    } else {
        FsProcess& proc = Process();
        char letter = proc.drive;
        bool absolute = false;
        if (rest.size() >= 2 && rest[1] == ':') {
            if (!std::isalpha(static_cast<unsigned char>(rest[0]))) return ERROR_INVALID_NAME;
            letter = Upper(rest[0]);
            rest.remove_prefix(2);
        }
        if (!rest.empty() && rest[0] == '\\') absolute = true;
        out.letter = letter;
        if (!absolute) {
            const std::string& cur = proc.dirs[letter - 'A'];
            if (cur.size() > 3) {
                bool unused;
                ApplyNames(std::string_view(cur).substr(3), out.parts, ParseMode::Name, unused);
            }
        }
    }
    if (DWORD e = ApplyNames(rest, out.parts, mode, out.trailing_sep)) return e;
    std::size_t total = out.Root().size() + 1;
    for (const auto& p : out.parts)
        total += p.size() + 1;
    if (total > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    return 0;
}

} // namespace w95::fsi
