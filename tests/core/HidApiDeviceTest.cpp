// The framing around hidapi's calls: unnumbered input reports come without
// the report ID byte, writes carry it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "link/HidApiDevice.h"

using namespace zevir;

namespace {

// What the fake hidapi calls saw and what they hand back.
struct FakeHid {
    static inline std::vector<std::uint8_t> written;
    static inline std::vector<std::uint8_t> toRead;
    static inline int readResult = 0;
    static inline std::size_t readLength = 0;
    static inline int closes = 0;
    static inline hid_device_* closedHandle = nullptr;

    static void Reset()
    {
        written.clear();
        toRead.clear();
        readResult = 0;
        readLength = 0;
        closes = 0;
        closedHandle = nullptr;
    }

    static HidApiCalls Calls()
    {
        HidApiCalls c{};
        c.write = [](hid_device_*, const unsigned char* data, std::size_t length) {
            written.assign(data, data + length);
            return static_cast<int>(length);
        };
        c.readTimeout = [](hid_device_*, unsigned char* data, std::size_t length, int) {
            readLength = length;
            for (std::size_t i = 0; i < toRead.size() && i < length; ++i)
                data[i] = toRead[i];
            return readResult;
        };
        c.close = [](hid_device_* handle) {
            ++closes;
            closedHandle = handle;
        };
        return c;
    }
};

hid_device_* FakeHandle()
{
    static int token;
    return reinterpret_cast<hid_device_*>(&token);
}

class HidApiDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { FakeHid::Reset(); }
};

} // namespace

TEST_F(HidApiDeviceTest, UnnumberedInputReportLandsAtOffsetOne)
{
    // hidapi hands over the 512 data bytes: a reply 0x3001 has its code at 4..7.
    FakeHid::toRead.assign(512, 0);
    for (std::size_t i = 0; i < 512; ++i)
        FakeHid::toRead[i] = static_cast<std::uint8_t>(0x80 + i % 101);
    FakeHid::toRead[4] = 0x01;
    FakeHid::toRead[5] = 0x30;
    FakeHid::toRead[6] = 0x00;
    FakeHid::toRead[7] = 0x00;
    FakeHid::readResult = 512;

    HidApiDevice device(FakeHandle(), {0x0416, 0xFE01}, FakeHid::Calls());
    std::array<std::uint8_t, 513> frame;
    frame.fill(0xEE);
    EXPECT_EQ(device.read(frame.data(), frame.size(), 100), 513);
    EXPECT_EQ(FakeHid::readLength, 512u);
    EXPECT_EQ(frame[0], 0x00);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_EQ(frame[i + 1], FakeHid::toRead[i]) << "frame byte " << i + 1;
    EXPECT_EQ(frame[5], 0x01);
    EXPECT_EQ(frame[6], 0x30);
    EXPECT_EQ(frame[7], 0x00);
    EXPECT_EQ(frame[8], 0x00);
}

TEST_F(HidApiDeviceTest, TimeoutAndLostDeviceLeaveTheFrameAlone)
{
    HidApiDevice device(FakeHandle(), {0x0416, 0xFE01}, FakeHid::Calls());
    std::array<std::uint8_t, 513> frame;
    for (int result : {0, -1}) {
        frame.fill(0xEE);
        FakeHid::readResult = result;
        EXPECT_EQ(device.read(frame.data(), frame.size(), 100), result);
        EXPECT_EQ(frame[0], 0xEE);
    }
    // A frame too small for the ID byte and data is not read into.
    EXPECT_EQ(device.read(frame.data(), 1, 100), -1);
}

TEST_F(HidApiDeviceTest, WritesAllOfTheFrameWithReportIdZero)
{
    std::array<std::uint8_t, 513> frame{};
    frame[5] = 0x01;
    frame[6] = 0x30;
    frame[33] = 'S';
    frame[512] = 0x5A;
    {
        HidApiDevice device(FakeHandle(), {0x0416, 0xFE01}, FakeHid::Calls());
        EXPECT_EQ(device.outputReportLength(), 513u);
        EXPECT_TRUE(device.write(frame.data(), frame.size()));
        ASSERT_EQ(FakeHid::written.size(), 513u);
        EXPECT_EQ(FakeHid::written[0], 0x00);
        EXPECT_EQ(FakeHid::written[5], 0x01);
        EXPECT_EQ(FakeHid::written[6], 0x30);
        EXPECT_EQ(FakeHid::written[33], 'S');
        EXPECT_EQ(FakeHid::written[512], 0x5A);

        // Never more than the frame, whatever the caller asks.
        std::vector<std::uint8_t> longer(600, 0);
        EXPECT_TRUE(device.write(longer.data(), longer.size()));
        EXPECT_EQ(FakeHid::written.size(), 513u);
        EXPECT_EQ(FakeHid::closes, 0);
    }
    EXPECT_EQ(FakeHid::closes, 1);
    EXPECT_EQ(FakeHid::closedHandle, FakeHandle());
}
