// The session's threads: one runs at a time, switching only in waits; the clock is virtual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"

using w95::sim::WaitStatus;

TEST(Scheduler, ThreadsRunInTurnAtWaitsOnly) {
    bvtest::TestMachine m;
    auto& s = m.session();
    std::vector<std::string> log;
    int turn = 0;
    for (int n = 0; n < 2; ++n) {
        s.CreateThread(m.process(), [&, n]() -> w95::DWORD {
            for (int step = 0; step < 3; ++step) {
                log.push_back(std::to_string(n) + ":" + std::to_string(step));
                int mine = turn + 1;
                turn = mine;
                s.Wait([&] { return turn != mine; }, w95::INFINITE, "its turn");
            }
            return 0;
        });
    }
    EXPECT_EQ(s.Wait([&] { return log.size() == 6; }, w95::INFINITE, "both done"), WaitStatus::Ready);
    EXPECT_EQ(log, (std::vector<std::string>{"0:0", "1:0", "0:1", "1:1", "0:2", "1:2"}));
}

TEST(Scheduler, TimeoutsPassInVirtualTimeOnly) {
    bvtest::TestMachine m;
    auto& s = m.session();
    auto start = s.clock().now_ms();
    EXPECT_EQ(s.Wait([] { return false; }, 10000, "nothing"), WaitStatus::Timeout);
    EXPECT_EQ(s.clock().now_ms() - start, 10000u);

    // A thread that waits 500 ms wakes before the root's 2,000 ms wait ends; the clock stops at 2,000.
    std::uint64_t woke = 0;
    s.CreateThread(m.process(), [&]() -> w95::DWORD {
        EXPECT_EQ(s.Wait([] { return false; }, 500, "a while"), WaitStatus::Timeout);
        woke = s.clock().now_ms();
        return 7;
    });
    EXPECT_EQ(s.Wait([] { return false; }, 2000, "longer"), WaitStatus::Timeout);
    EXPECT_EQ(woke, start + 10500);
    EXPECT_EQ(s.clock().now_ms(), start + 12000);
}

TEST(Scheduler, StallIsReportedWithWhatEachThreadWaitsFor) {
    bvtest::TestMachine m;
    auto& s = m.session();
    std::string report;
    s.on_stall = [&](const std::string& r) { report = r; };
    s.CreateThread(
        m.process(),
        [&]() -> w95::DWORD {
            s.Wait([] { return false; }, w95::INFINITE, "MessageBox 'Disk full'");
            return 0;
        },
        "box");
    EXPECT_EQ(s.Wait([] { return false; }, w95::INFINITE, "the box to close"), WaitStatus::Stalled);
    EXPECT_NE(report.find("MessageBox 'Disk full'"), std::string::npos) << report;
    EXPECT_NE(report.find("the box to close"), std::string::npos) << report;
    EXPECT_EQ(s.transcript().Of(w95::sim::kind::Stall).size(), 1u);
}

TEST(Scheduler, WaitConditionSeesItsOwnThread) {
    bvtest::TestMachine m;
    auto& s = m.session();
    w95::DWORD seen = 0, self = 0;
    auto* t = s.CreateThread(m.process(), [&]() -> w95::DWORD {
        self = s.current_thread()->id();
        s.Wait(
            [&] {
                seen = s.current_thread()->id();
                return true;
            },
            w95::INFINITE, "x");
        return 0;
    });
    s.RunUntilIdle();
    EXPECT_EQ(seen, t->id());
    EXPECT_EQ(self, t->id());
    EXPECT_TRUE(t->finished());
    EXPECT_EQ(s.current_thread(), m.thread());
}

TEST(Clock, LocalTimeFollowsTheTickCount) {
    bvtest::TestMachine m;
    auto& c = m.session().clock();
    c.SetLocalTime(w95::SYSTEMTIME{1998, 12, 0, 31, 23, 59, 59, 500});
    c.Advance(1000);
    auto t = c.LocalTime();
    EXPECT_EQ(t.wYear, 1999);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wDayOfWeek, 5); // a Friday
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(t.wMilliseconds, 500);
}
