// The session's input script (answers for message boxes, mouse and keyboard actions).
#include <cctype>

#include "w95/sim/input.h"
#include "w95/sim/session.h"
#include "w95/user/internal.h"
#include "w95/user/user.h"

namespace w95::sim {

InputScript& Input(Session& s) {
    return s.Get<InputScript>();
}

void InputScript::AnswerBox(std::string text_contains, int answer) {
    answers_.push_back(Answer{std::move(text_contains), answer});
}

bool InputScript::HasBoxAnswer(std::string_view text) const {
    if (default_answer_) return true;
    for (const auto& a : answers_)
        if (text.find(a.text_contains) != std::string_view::npos) return true;
    return false;
}

std::optional<int> InputScript::TakeBoxAnswer(std::string_view text, UINT style) {
    std::optional<int> answer;
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (text.find(it->text_contains) != std::string_view::npos) {
            answer = it->answer;
            answers_.erase(it);
            break;
        }
    }
    if (!answer) answer = default_answer_;
    if (answer && *answer == kBoxDefaultButton) answer = user::BoxDefaultButton(style);
    return answer;
}

void InputScript::MouseMove(LONG x, LONG y) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.pt = {x, y};
    Add(e);
}

void InputScript::ButtonDown(LONG x, LONG y, InputEvent::Button b) {
    InputEvent e;
    e.kind = InputEvent::Kind::ButtonDown;
    e.pt = {x, y};
    e.button = b;
    Add(e);
}

void InputScript::ButtonUp(LONG x, LONG y, InputEvent::Button b) {
    InputEvent e;
    e.kind = InputEvent::Kind::ButtonUp;
    e.pt = {x, y};
    e.button = b;
    Add(e);
}

void InputScript::Click(LONG x, LONG y, InputEvent::Button b) {
    MouseMove(x, y);
    ButtonDown(x, y, b);
    ButtonUp(x, y, b);
}

void InputScript::DoubleClick(LONG x, LONG y, InputEvent::Button b) {
    Click(x, y, b);
    InputEvent e;
    e.kind = InputEvent::Kind::DoubleClick;
    e.pt = {x, y};
    e.button = b;
    Add(e);
    ButtonUp(x, y, b);
}

void InputScript::KeyDown(BYTE vk, bool extended) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.vk = vk;
    e.scan = ScanCodeOf(vk);
    e.extended = extended;
    Add(e);
}

void InputScript::KeyUp(BYTE vk, bool extended) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyUp;
    e.vk = vk;
    e.scan = ScanCodeOf(vk);
    e.extended = extended;
    Add(e);
}

void InputScript::Key(BYTE vk) {
    KeyDown(vk);
    KeyUp(vk);
}

void InputScript::Type(std::string_view text) {
    for (char c : text) {
        auto [vk, shift] = user::KeyForChar(c);
        if (vk == 0) continue;
        if (shift) KeyDown(0x10); // VK_SHIFT
        Key(vk);
        if (shift) KeyUp(0x10);
    }
}

void InputScript::AltTab() {
    KeyDown(0x12); // VK_MENU
    Key(0x09);     // VK_TAB
    KeyUp(0x12);
}

BYTE ScanCodeOf(BYTE vk) {
    // US keyboard, scan code set 1.
    static constexpr const char* kRow1 = "1234567890";
    static constexpr BYTE kRow1Codes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
    static constexpr BYTE kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
    for (int i = 0; i < 10; ++i)
        if (kRow1[i] == static_cast<char>(vk)) return kRow1Codes[i];
    if (vk >= 0x70 && vk <= 0x79) return static_cast<BYTE>(0x3B + (vk - 0x70)); // F1-F10
    switch (vk) {
    case 0x08:
        return 0x0E; // backspace
    case 0x09:
        return 0x0F; // tab
    case 0x0D:
        return 0x1C; // enter
    case 0x10:
        return 0x2A; // shift
    case 0x11:
        return 0x1D; // control
    case 0x12:
        return 0x38; // alt
    case 0x1B:
        return 0x01; // escape
    case 0x20:
        return 0x39; // space
    case 0x25:
        return 0x4B; // left
    case 0x26:
        return 0x48; // up
    case 0x27:
        return 0x4D; // right
    case 0x28:
        return 0x50; // down
    case 0x2E:
        return 0x53; // delete
    case 0x5B:
        return 0x5B; // left Windows key
    case 0x5C:
        return 0x5C; // right Windows key
    case 0x7A:
        return 0x57; // F11
    case 0x7B:
        return 0x58; // F12
    case 0xBA:
        return 0x27; // ;
    case 0xBB:
        return 0x0D; // =
    case 0xBC:
        return 0x33; // ,
    case 0xBD:
        return 0x0C; // -
    case 0xBE:
        return 0x34; // .
    case 0xBF:
        return 0x35; // /
    case 0xC0:
        return 0x29; // `
    case 0xDB:
        return 0x1A; // [
    case 0xDC:
        return 0x2B; // backslash
    case 0xDD:
        return 0x1B; // ]
    case 0xDE:
        return 0x28; // '
    default:
        return 0;
    }
}

} // namespace w95::sim

namespace w95::user {

std::pair<BYTE, bool> KeyForChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return {static_cast<BYTE>(std::toupper(u)), false};
    if (u >= 'A' && u <= 'Z') return {static_cast<BYTE>(u), true};
    if (u >= '0' && u <= '9') return {static_cast<BYTE>(u), false};
    static constexpr struct {
        char c;
        BYTE vk;
        bool shift;
    } kSigns[] = {{' ', 0x20, false},  {'\r', 0x0D, false},   {'\n', 0x0D, false}, {'\t', 0x09, false},
                  {'\b', 0x08, false}, {'\x1b', 0x1B, false}, {';', 0xBA, false},  {':', 0xBA, true},
                  {'=', 0xBB, false},  {'+', 0xBB, true},     {',', 0xBC, false},  {'<', 0xBC, true},
                  {'-', 0xBD, false},  {'_', 0xBD, true},     {'.', 0xBE, false},  {'>', 0xBE, true},
                  {'/', 0xBF, false},  {'?', 0xBF, true},     {'`', 0xC0, false},  {'~', 0xC0, true},
                  {'[', 0xDB, false},  {'{', 0xDB, true},     {'\\', 0xDC, false}, {'|', 0xDC, true},
                  {']', 0xDD, false},  {'}', 0xDD, true},     {'\'', 0xDE, false}, {'"', 0xDE, true},
                  {'!', '1', true},    {'@', '2', true},      {'#', '3', true},    {'$', '4', true},
                  {'%', '5', true},    {'^', '6', true},      {'&', '7', true},    {'*', '8', true},
                  {'(', '9', true},    {')', '0', true}};
    for (const auto& s : kSigns)
        if (s.c == c) return {s.vk, s.shift};
    return {0, false};
}

} // namespace w95::user
