// The session's record of what a user would see or hear, and of what the system did to the machine.
// Simulation-only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace w95::sim {

class Transcript {
public:
    struct Entry {
        std::string kind; // "file.create", "file.delete", "registry.set", "device", "window.create", "box",
                          // "beep", ...
        std::string text;
    };

    void Add(std::string kind, std::string text);
    const std::vector<Entry>& entries() const { return entries_; }
    void Clear() { entries_.clear(); }

    // Entries of one kind, or whose kind starts with `prefix` followed by '.'.
    std::vector<Entry> Of(std::string_view kind_or_prefix) const;
    // "kind: text" lines, one per entry.
    std::string Text() const;

    // Detailed tracing of every message and hook call (off by default; noisy).
    bool trace_messages = false;

    // Called for each new entry (bvsim prints the transcript as it grows).
    std::function<void(const Entry&)> on_entry;

private:
    std::vector<Entry> entries_;
};

} // namespace w95::sim
