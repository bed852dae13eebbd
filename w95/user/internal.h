// Inside the window system: what the areas of w95/user (and the dialogs and controls built on them) share.
// Not for system code, which uses w95/user/user.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "w95/user/user.h"

namespace w95::user {

// The buttons of a message box style, left to right, and its default button.
std::vector<int> BoxButtons(UINT style);
int BoxDefaultButton(UINT style);

// Runs the modal loop of a box owned by `owner` until `answered()` holds. Returns false when the session
// stalled first (nobody can answer the box).
bool RunBoxLoop(HWND owner, const std::string& text, const std::function<bool()>& answered);

// The virtual key typing `c` on the US keyboard, and whether Shift is needed (vk 0: no such key).
std::pair<BYTE, bool> KeyForChar(char c);

} // namespace w95::user
