// The system's requests to the protection driver, against a recording device: each opens the device anew,
// sends one request with the documented buffers, and closes it; failures become database error 26.
#include "database/driver_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/test_machine.h"
#include "w95/sim/devices.h"

namespace {

struct Call {
    w95::DWORD code;
    std::vector<std::uint8_t> in;
    w95::DWORD out_size;
};

class DriverRequestsTest : public ::testing::Test {
protected:
    void Register() {
        w95::sim::RegisterDevice(
            m_.session(), "BVVXD",
            [this](w95::DWORD code, const void* in, w95::DWORD in_size, void* out, w95::DWORD out_size,
                   w95::DWORD* returned) -> w95::BOOL {
                const auto* b = static_cast<const std::uint8_t*>(in);
                calls_.push_back({code, std::vector<std::uint8_t>(b, b + in_size), out_size});
                open_handles_during_call_ = m_.session().handles().size();
                if (fail_) return w95::FALSE;
                if (out && out_size) {
                    std::memset(out, 0xAB, out_size);
                    *returned = answer_bytes_;
                }
                return w95::TRUE;
            });
    }
    bvtest::TestMachine m_;
    std::vector<Call> calls_;
    std::size_t open_handles_during_call_ = 0;
    bool fail_ = false;
    w95::DWORD answer_bytes_ = 4;
};

TEST_F(DriverRequestsTest, ValueRequestsSendOne32BitValueAndCloseTheDevice) {
    Register();
    const std::size_t handles_before = m_.session().handles().size();
    struct Case {
        bv::DbError (*send)();
        w95::DWORD code;
        std::uint8_t value;
    };
    const Case cases[] = {
        {bv::RaiseDriverAdminAccess, 9, 1},        {bv::LowerDriverAdminAccess, 9, 0},
        {bv::StartDriverSmartSave, 8, 1},          {bv::StopDriverSmartSave, 8, 0},
        {bv::RaiseDriverApplicationAccess, 13, 1}, {bv::LowerDriverApplicationAccess, 13, 0},
    };
    for (const Case& c : cases) {
        calls_.clear();
        EXPECT_EQ(c.send(), bv::DbOk);
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].code, c.code);
        EXPECT_EQ(calls_[0].in, (std::vector<std::uint8_t>{c.value, 0, 0, 0}));
        EXPECT_EQ(calls_[0].out_size, 0u);
        EXPECT_EQ(open_handles_during_call_, handles_before + 1);
        EXPECT_EQ(m_.session().handles().size(), handles_before);
    }
    calls_.clear();
    EXPECT_EQ(bv::SetDriverDriveMask(0x3FFFFFF), bv::DbOk);
    EXPECT_EQ(bv::SetDriverFloppyBootSetting(0x102), bv::DbOk);
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].code, 11u);
    EXPECT_EQ(calls_[0].in, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x03}));
    EXPECT_EQ(calls_[1].code, 12u);
    EXPECT_EQ(calls_[1].in, (std::vector<std::uint8_t>{0x02, 0x01, 0, 0}));
}

TEST_F(DriverRequestsTest, FailuresBecomeError26) {
    // No device at all.
    EXPECT_EQ(bv::RaiseDriverAdminAccess(), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::GetDriverState(nullptr, nullptr), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::SendDriverPasswords("", "", nullptr), bv::DbDriverRequestFailed);
    // A device that refuses.
    Register();
    fail_ = true;
    const std::size_t handles_before = m_.session().handles().size();
    EXPECT_EQ(bv::LowerDriverAdminAccess(), bv::DbDriverRequestFailed);
    EXPECT_EQ(bv::SetDriverDriveMask(0), bv::DbDriverRequestFailed);
    EXPECT_EQ(m_.session().handles().size(), handles_before);
}

TEST_F(DriverRequestsTest, StateAnswersTwoWordsAndNoBytesIsError12) {
    Register();
    w95::WORD active = 0, floppy = 0;
    EXPECT_EQ(bv::GetDriverState(&active, &floppy), bv::DbOk);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].code, 7u);
    EXPECT_TRUE(calls_[0].in.empty());
    EXPECT_EQ(calls_[0].out_size, 4u);
    EXPECT_EQ(active, 0xABAB);
    EXPECT_EQ(floppy, 0xABAB);
    answer_bytes_ = 0;
    EXPECT_EQ(bv::GetDriverState(&active, &floppy), bv::DbPinwheelMissing);
}

TEST_F(DriverRequestsTest, PasswordsGoUpperCasedIn17ByteFields) {
    Register();
    answer_bytes_ = 34;
    std::uint8_t record[bv::kDriverPasswordRecordSize] = {};
    EXPECT_EQ(bv::SendDriverPasswords("backup", "s\xe9same-and-too-long-text", record), bv::DbOk);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].code, 10u);
    EXPECT_EQ(calls_[0].out_size, 34u);
    std::vector<std::uint8_t> expected(40, 0);
    expected[0] = 1;
    std::memcpy(expected.data() + 4, "BACKUP", 6);
    std::memcpy(expected.data() + 21, "S\xc9SAME-AND-TOO-L", 16); // 16 characters, then the terminator
    EXPECT_EQ(calls_[0].in, expected);
    EXPECT_EQ(record[0], 0xAB);
    EXPECT_EQ(record[33], 0xAB);
}

} // namespace
