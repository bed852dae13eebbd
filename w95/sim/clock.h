// The virtual clock of a session. Simulation-only.
#pragma once

#include <cstdint>

#include "w95/types.h"

namespace w95::sim {

class Clock {
public:
    // Milliseconds since the machine started (GetTickCount).
    std::uint64_t now_ms() const { return now_ms_; }
    void Advance(std::uint64_t ms) { now_ms_ += ms; }
    void AdvanceTo(std::uint64_t ms) {
        if (ms > now_ms_) now_ms_ = ms;
    }
    // Local time at machine start; GetLocalTime adds now_ms().
    void SetStartTime(const SYSTEMTIME& t) { start_ = t; }
    const SYSTEMTIME& start_time() const { return start_; }
    // The local time now.
    SYSTEMTIME LocalTime() const;
    // Sets the local time now (keeps the tick count).
    void SetLocalTime(const SYSTEMTIME& t);

private:
    std::uint64_t now_ms_ = 0;
    SYSTEMTIME start_{1997, 3, 1, 10, 8, 0, 0, 0}; // Monday 10 March 1997, 08:00
};

} // namespace w95::sim
