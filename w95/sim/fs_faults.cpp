#include "w95/sim/fs_faults.h"

#include "w95/sim/session.h"

namespace w95::sim {

namespace {
struct FileFaultState {
    FileFault fault;
    FileFaultCounts counts;
};
} // namespace

void ArmFileFault(Session& session, const FileFault& fault) {
    auto& s = session.Get<FileFaultState>();
    s.fault = fault;
    s.counts = {};
}

void DisarmFileFault(Session& session) {
    if (auto* s = session.state().Find<FileFaultState>()) s->fault.nth = 0;
}

FileFaultCounts FileFaultCountsOf(Session& session) {
    auto* s = session.state().Find<FileFaultState>();
    return s ? s->counts : FileFaultCounts{};
}

bool FileFaultStrikes(Session& session, FileCall call) {
    auto* s = session.state().Find<FileFaultState>();
    if (!s || s->fault.nth == 0 || !(s->fault.calls & call)) return false;
    const unsigned n = ++s->counts.counted;
    if (n < s->fault.nth || (n > s->fault.nth && !s->fault.persistent)) return false;
    ++s->counts.struck;
    SetLastError(s->fault.error);
    return true;
}

} // namespace w95::sim
