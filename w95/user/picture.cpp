// Pictures of the screen: the windows brought up to date through their own painting, then the surface
// written as a PNG.
#include "w95/sim/picture.h"

#include "w95/sim/session.h"
#include "w95/sim/thread.h"
#include "w95/user/paint.h"

namespace w95::sim {

void UpdateScreen(Session& s) {
    Thread* t = s.current_thread();
    if (t && t->is_root()) s.RunUntilIdle();
    // The running thread is not in its message loop while it takes the picture: its windows paint now.
    // A window that paints without validating is validated after one try, so that this always ends.
    for (int turn = 0; turn < 10000; ++turn) {
        MSG m;
        if (!user::NextPaint(&m, nullptr, 0, 0)) break;
        SendMessageA(m.hwnd, WM_PAINT, 0, 0);
        if (user::Find(m.hwnd)) {
            MSG again;
            if (user::NextPaint(&again, m.hwnd, 0, 0) && again.hwnd == m.hwnd)
                RedrawWindow(m.hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
        }
    }
}

bool SavePicture(Session& s, const std::filesystem::path& file, std::string* error) {
    UpdateScreen(s);
    return gdi::WritePng(gdi::State().screen, file.string(), error);
}

std::uint32_t ScreenPixel(Session&, int x, int y) {
    const gdi::Surface& screen = gdi::State().screen;
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
    return screen.at(x, y);
}

} // namespace w95::sim
