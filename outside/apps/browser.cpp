// The browser (IEXPLORE.EXE): a frame window "IEFrame" with its address line; the page named on the
// command line is its title.
#include "outside/apps/app_support.h"

using namespace w95;

namespace outside::apps {

namespace {

constexpr int kAddressId = 0xA205;

LRESULT BrowserProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        const char* url = static_cast<const char*>(cs->lpCreateParams);
        return CreateWindowExA(0, "Edit", url ? url : "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                               0, 0, 400, 20, hwnd, reinterpret_cast<HMENU>(kAddressId), cs->hInstance,
                               nullptr)
                   ? 0
                   : -1;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int BrowserMain(HINSTANCE instance, HINSTANCE, LPSTR line, int show) {
    if (!RegisterAppClass(instance, "IEFrame", BrowserProc)) return 1;
    std::string url = Unquote(line ? line : "");
    if (url.rfind("-nohome", 0) == 0) url = Unquote(url.substr(7));
    std::string title =
        url.empty() ? std::string("Microsoft Internet Explorer") : url + " - Microsoft Internet Explorer";
    HWND w = CreateWindowExA(0, "IEFrame", title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, url.data());
    if (!w) return 1;
    ShowWindow(w, show);
    UpdateWindow(w);
    return RunMessageLoop();
}

} // namespace outside::apps
