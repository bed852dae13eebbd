// Scheduling points: a polling loop (PeekMessageA that finds nothing, Sleep(0)) lets the other programs'
// threads that can run do so, as a preemptive Windows 95 would, without moving the clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/test_machine.h"
#include "w95/windows.h"

using namespace w95;

namespace {

struct Poll {
    const char* name;
    std::function<void()> once;
};

// Another program that leaves as soon as it is told to: it waits for "Leave", then sets `left`.
void StartLeavingProgram(sim::Session& s, bool* left) {
    sim::Process* loader = s.CreateProcess("C:\\BV95\\LOADER.EXE", "LOADER.EXE");
    s.CreateThread(loader, [left]() -> DWORD {
        HANDLE leave = CreateEventA(nullptr, TRUE, FALSE, "Leave");
        WaitForSingleObject(leave, INFINITE);
        *left = true;
        return 0;
    });
}

// The installer utility's wait for the loader: tell it to leave, then look up to 100 times.
int PollUntilLeft(const Poll& poll, const bool& left) {
    SetEvent(OpenEventA(EVENT_MODIFY_STATE, FALSE, "Leave"));
    int polls = 0;
    while (!left && polls < 100) {
        poll.once();
        ++polls;
    }
    return polls;
}

} // namespace

TEST(SchedulingPoints, PollingLoopLetsAnotherProgramRun) {
    const Poll polls[] = {
        {"PeekMessageA PM_NOREMOVE",
         [] {
             MSG msg{};
             PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
         }},
        {"PeekMessageA PM_REMOVE",
         [] {
             MSG msg{};
             PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
         }},
        {"Sleep(0)", [] { Sleep(0); }},
    };
    for (bool on_host_thread : {true, false}) {
        for (const Poll& poll : polls) {
            SCOPED_TRACE(std::string(poll.name) + (on_host_thread ? " on the host thread" : " on a thread"));
            bvtest::TestMachine m;
            auto& s = m.session();
            bool left = false;
            StartLeavingProgram(s, &left);
            Sleep(1); // the loader starts and waits
            CreateEventA(nullptr, TRUE, FALSE, "Leave");
            const auto start = s.clock().now_ms();
            int polls_needed = 0;
            if (on_host_thread) {
                polls_needed = PollUntilLeft(poll, left);
            } else {
                struct Args {
                    const Poll* poll;
                    bool* left;
                    int* polls;
                } args{&poll, &left, &polls_needed};
                HANDLE t = CreateThread(
                    nullptr, 0,
                    [](LPVOID p) -> DWORD {
                        auto& a = *static_cast<Args*>(p);
                        *a.polls = PollUntilLeft(*a.poll, *a.left);
                        return 0;
                    },
                    &args, 0, nullptr);
                ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
            }
            EXPECT_TRUE(left);
            EXPECT_EQ(polls_needed, 1);
            EXPECT_EQ(s.clock().now_ms(), start); // no virtual time passed
        }
    }
}

// A message already there is answered without giving the turn away.
TEST(SchedulingPoints, PeekMessageWithAMessageWaitingDoesNotYield) {
    bvtest::TestMachine m;
    bool left = false;
    StartLeavingProgram(m.session(), &left);
    Sleep(1);
    SetEvent(OpenEventA(EVENT_MODIFY_STATE, FALSE, "Leave"));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
    MSG msg{};
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(left);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(left);
}
