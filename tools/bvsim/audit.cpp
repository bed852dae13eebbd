#include "tools/bvsim/audit.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "w95/sim/host.h"
#include "w95/windows.h"

namespace bvsim {

namespace {

constexpr char kAuditLog[] = "C:\\BV95\\LOCAL\\AUDIT.LOG";

std::string Field(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return "-";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

int ShowAuditLog(const std::string& machine_option, bool json) {
    std::string error;
    auto host = w95::sim::StartProgram(machine_option, "C:\\WINDOWS\\BVSIM.EXE", "BVSIM.EXE audit", &error);
    if (!host) {
        std::cerr << "bvsim: " << error << '\n';
        return 1;
    }
    w95::HANDLE h =
        w95::CreateFileA(kAuditLog, w95::GENERIC_READ, w95::FILE_SHARE_READ | w95::FILE_SHARE_WRITE, nullptr,
                         w95::OPEN_EXISTING, w95::FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string text;
    if (h != w95::INVALID_HANDLE_VALUE) {
        char buf[8192];
        w95::DWORD got = 0;
        while (w95::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
            text.append(buf, got);
        w95::CloseHandle(h);
    } else if (w95::GetLastError() != w95::ERROR_FILE_NOT_FOUND &&
               w95::GetLastError() != w95::ERROR_PATH_NOT_FOUND) {
        std::cerr << "bvsim: " << kAuditLog << ": error " << w95::GetLastError() << '\n';
        return 1;
    }
    int status = 0;
    int shown = 0;
    int number = 0;
    std::size_t pos = 0;
    if (!json)
        std::printf("%-19s  %-16s  %-14s  %-8s  %-24s  %s\n", "time", "group", "event", "decision", "rule",
                    "subject");
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            std::cerr << "bvsim: " << kAuditLog << ":" << number << ": not an audit record\n";
            status = 1;
            continue;
        }
        ++shown;
        if (json) {
            std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            continue;
        }
        std::printf("%-19s  %-16s  %-14s  %-8s  %-24s  %s\n", Field(j, "time").c_str(),
                    Field(j, "group").c_str(), Field(j, "event").c_str(), Field(j, "decision").c_str(),
                    Field(j, "rule").c_str(), Field(j, "subject").c_str());
    }
    if (!json && shown == 0) std::printf("The audit log is empty.\n");
    return status;
}

} // namespace bvsim
