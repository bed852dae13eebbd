#include "w95/sim/transcript.h"

namespace w95::sim {

void Transcript::Add(std::string kind, std::string text) {
    entries_.push_back(Entry{std::move(kind), std::move(text)});
    if (on_entry) on_entry(entries_.back());
}

std::vector<Transcript::Entry> Transcript::Of(std::string_view kind_or_prefix) const {
    std::vector<Entry> out;
    for (const auto& e : entries_) {
        std::string_view k = e.kind;
        if (k == kind_or_prefix || (k.size() > kind_or_prefix.size() && k.starts_with(kind_or_prefix) &&
                                    k[kind_or_prefix.size()] == '.'))
            out.push_back(e);
    }
    return out;
}

std::string Transcript::Text() const {
    std::string out;
    for (const auto& e : entries_) {
        out += e.kind;
        out += ": ";
        out += e.text;
        out += '\n';
    }
    return out;
}

} // namespace w95::sim
