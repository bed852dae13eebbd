// The session's input script: what the user at the machine will do, queued in advance. Message loops
// consume it in order (whichever loop runs, including modal loops inside hook procedures), and message
// boxes take their answers from it. Simulation-only: used by tests, tools and outside components.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "w95/types.h"

namespace w95::sim {

class Session;

// An answer that presses the box's default button (MB_DEFBUTTONn of its style).
inline constexpr int kBoxDefaultButton = -1;

// One user action at the mouse or the keyboard.
struct InputEvent {
    enum class Kind { MouseMove, ButtonDown, ButtonUp, DoubleClick, KeyDown, KeyUp };
    enum class Button { Left, Right, Middle };
    Kind kind = Kind::MouseMove;
    POINT pt{0, 0};               // mouse events: screen point
    Button button = Button::Left; // button events
    BYTE vk = 0;                  // key events: virtual-key code
    BYTE scan = 0;                // key events: scan code (0: the key's usual one)
    bool extended = false;        // key events: extended key (right Alt/Ctrl, arrows on the grey pad)
};

// A message box as it was shown, with the answer it gave.
struct BoxRecord {
    std::string caption;
    std::string text;
    UINT style = 0;
    int answer = 0;
    DWORD thread = 0;
};

class InputScript {
public:
    // ---- message boxes ----
    // The next box whose text contains `text_contains` answers `answer` (IDOK, IDYES, ... or
    // kBoxDefaultButton). Each scripted answer is used once, in the order given.
    void AnswerBox(std::string text_contains, int answer);
    // The answer of every box no scripted answer matches; nullopt: such a box is a stall (test failure).
    void SetDefaultBoxAnswer(std::optional<int> answer) { default_answer_ = answer; }
    // Takes the answer for a box with this text and style, resolving kBoxDefaultButton; nullopt: none.
    std::optional<int> TakeBoxAnswer(std::string_view text, UINT style);
    // Whether an answer for such a box is available (without taking it).
    bool HasBoxAnswer(std::string_view text) const;
    // The boxes shown so far.
    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    void RecordBox(BoxRecord r) { boxes_.push_back(std::move(r)); }

    // ---- mouse and keyboard ----
    void MouseMove(LONG x, LONG y);
    void ButtonDown(LONG x, LONG y, InputEvent::Button b = InputEvent::Button::Left);
    void ButtonUp(LONG x, LONG y, InputEvent::Button b = InputEvent::Button::Left);
    // Move, down, up.
    void Click(LONG x, LONG y, InputEvent::Button b = InputEvent::Button::Left);
    // Move, down, up, second down (a double-click), up.
    void DoubleClick(LONG x, LONG y, InputEvent::Button b = InputEvent::Button::Left);
    void KeyDown(BYTE vk, bool extended = false);
    void KeyUp(BYTE vk, bool extended = false);
    // Down and up.
    void Key(BYTE vk);
    // Down and up of each character's key, with Shift around upper-case letters and shifted signs.
    void Type(std::string_view text);
    // Alt down, Tab down and up, Alt up.
    void AltTab();
    void Add(const InputEvent& e) { events_.push_back(e); }

    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    const InputEvent& front() const { return events_.front(); }
    InputEvent Take() {
        InputEvent e = events_.front();
        events_.pop_front();
        return e;
    }
    void Clear() { events_.clear(); }

private:
    struct Answer {
        std::string text_contains;
        int answer;
    };
    std::vector<Answer> answers_;
    std::optional<int> default_answer_;
    std::vector<BoxRecord> boxes_;
    std::deque<InputEvent> events_;
};

// The input script of a session.
InputScript& Input(Session& s);

// The usual scan code of a virtual key on the US keyboard (0 when it has none).
BYTE ScanCodeOf(BYTE vk);

} // namespace w95::sim
