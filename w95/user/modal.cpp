// Modal loops of the window system.
#include "w95/sim/session.h"
#include "w95/user/internal.h"

namespace w95::user {

bool RunBoxLoop(HWND /*owner*/, const std::string& text, const std::function<bool()>& answered) {
    sim::Session& s = sim::RequireSession();
    return s.Wait(answered, INFINITE, "MessageBox '" + text + "'") == sim::WaitStatus::Ready;
}

} // namespace w95::user
