// RUNDLL32.EXE: runs an entry of a library named on its command line ("DLL,ENTRY ARGUMENTS"), as
// void ENTRY(HWND, HINSTANCE, LPSTR, int), with a hidden window of its own as the parent of whatever the
// entry shows. Control Panel applets come through SHELL32.DLL's Control_RunDLL.
#include "outside/apps/app_support.h"

using namespace w95;

namespace outside::apps {

namespace {

using RunDllEntry = void (*)(HWND, HINSTANCE, LPSTR, int);

LRESULT StubProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int RunDll32Main(HINSTANCE instance, HINSTANCE, LPSTR line, int show) {
    std::string text = line ? line : "";
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.erase(text.begin());
    // "DLL,ENTRY rest": the library ends at the first comma, the entry at the next blank.
    auto comma = text.find(',');
    std::string library = Unquote(text.substr(0, comma));
    std::string entry_and_rest = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    auto blank = entry_and_rest.find_first_of(" \t");
    std::string entry = entry_and_rest.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : entry_and_rest.substr(blank + 1);
    if (library.empty()) return 0;

    HMODULE lib = LoadLibraryA(library.c_str());
    if (!lib) {
        std::string message = "Error loading " + library;
        MessageBoxA(nullptr, message.c_str(), "RUNDLL", MB_OK | MB_ICONSTOP);
        return 1;
    }
    auto proc = entry.empty() ? nullptr : reinterpret_cast<RunDllEntry>(GetProcAddress(lib, entry.c_str()));
    if (!proc) {
        std::string caption = "Error in " + library;
        std::string message = "Missing entry:" + entry;
        MessageBoxA(nullptr, message.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
        FreeLibrary(lib);
        return 1;
    }
    RegisterAppClass(instance, "RunDLL", StubProc);
    HWND stub =
        CreateWindowExA(0, "RunDLL", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    proc(stub, instance, rest.data(), show);
    if (stub) DestroyWindow(stub);
    FreeLibrary(lib);
    return 0;
}

} // namespace outside::apps
