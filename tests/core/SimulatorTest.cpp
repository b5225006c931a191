// The box simulator answers on the exact bytes the box uses. Offsets and codes
// are spelled out here as numbers on purpose: they check the protocol header too.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Report.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatedDevice.h"
#include "sim/SimulatorBackend.h"

using namespace zevir;
using namespace std::chrono_literals;

namespace {

// Upper limit for a reply that must come. It has to stay well above the 300 ms latency that one
// test sets. Tests that expect no reply poll with a timeout of 0 instead, or wait a short 50 ms.
constexpr int ReplyTimeoutMs = 2000;

// Each test gets a new fixture from GoogleTest, so channel state, slots and counters start afresh.
// The tests drive the box through dev with frames and look inside it through box, so both the wire
// format and its effect are checked.
class SimulatorTest : public ::testing::Test {
  protected:
    // The configuration comes in through the constructor because the box is built in the
    // initializer list. A derived fixture that set it in its own body would be too late.
    explicit SimulatorTest(const BoxConfig& config = {})
        : box(std::make_shared<BoxSimulator>(config))
        , dev(std::make_unique<SimulatedDevice>(box))
    {
    }

    // Writes the whole report, not just the used part. Tests that need a shortened frame call
    // dev->write with their own length.
    bool Send(const OutputReport& report) { return dev->write(report.data(), report.size()); }

    // The next reply, which must come as a whole frame.
    InputReport NextReply()
    {
        InputReport reply;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // After a timeout the blank reply is still returned, and the caller's own checks then fail
        // as well.
        EXPECT_EQ(dev->read(reply.data(), reply.size(), ReplyTimeoutMs), 513);
        return reply;
    }

    // Takes whatever reply is next in the queue, without matching it to the command. A test that
    // leaves an earlier reply unread would get that one here, so replies have to be used up in
    // order.
    InputReport Exchange(const OutputReport& report)
    {
        EXPECT_TRUE(Send(report));
        return NextReply();
    }

    // A poll without waiting. A reply that is there gets taken out of the queue by the check, and
    // an unplugged device reads -1, which also gives false.
    bool NoReplyQueued()
    {
        InputReport reply;
        return dev->read(reply.data(), reply.size(), 0) == 0;
    }

    // Declared before dev because members are initialized in this order and the device is built
    // from the box. Both hold on to the same box, so a change made here shows through the device.
    std::shared_ptr<BoxSimulator> box;
    std::unique_ptr<SimulatedDevice> dev;
    OutputReport out; // one buffer for every command, as the tool keeps it
};

std::uint32_t CodeOf(const InputReport& r)
{
    // The code sits low byte first in bytes 5 to 8: 01 10 00 00 gives 0x1001. The top byte is
    // widened to unsigned before the shift, since as a plain int a value from 0x80 up would run
    // into the sign bit.
    return r[5] | r[6] << 8 | r[7] << 16 | static_cast<std::uint32_t>(r[8]) << 24;
}

// A frame with only these bytes set.
InputReport Frame(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes)
{
    // Starts from a blank report, so comparing whole frames also proves that each byte not named
    // in the list is zero. A stray byte anywhere in a reply makes the test fail.
    InputReport r;
    for (const auto& [offset, value] : bytes)
        r[offset] = value;
    return r;
}

// Columns [first, first + count) of a table as a packet payload of 468 bytes.
std::vector<std::uint8_t> MeshPayload(const MeshTable& table, int first, int count)
{
    // 468 bytes are 3 columns of 78 rows with 2 bytes each. With two columns the last 156 bytes
    // stay zero.
    std::vector<std::uint8_t> payload(468, 0);
    for (int c = 0; c < count; ++c)
        for (int r = 0; r < MeshTable::Rows; ++r) {
            // Words go column by column, low byte first. The word for the second column, row 0,
            // lands at (1 * 78 + 0) * 2 = byte 156 of the payload.
            const std::uint16_t w = table.at(first + c, r);
            payload[static_cast<std::size_t>((c * MeshTable::Rows + r) * 2)] = w & 0xFF;
            payload[static_cast<std::size_t>((c * MeshTable::Rows + r) * 2 + 1)] = w >> 8;
        }
    return payload;
}

std::vector<std::uint8_t> EntriesPayload(const std::array<std::int32_t, UniEntries>& table,
                                         int packet)
{
    std::vector<std::uint8_t> payload(480, 0);
    // Packets 0 to 4 carry 120 entries of 4 bytes, which fills the 480 bytes. Packet 5 carries the
    // remaining 80, so 5 * 120 + 80 = 680 entries in all, and its payload is zero from byte 320
    // on.
    const int count = packet < 5 ? 120 : 80;
    for (int k = 0; k < count; ++k) {
        // Made unsigned before it is split, so that a negative entry goes out in two's complement,
        // low byte first: -512 becomes 00 FE FF FF.
        const auto v =
            static_cast<std::uint32_t>(table.at(static_cast<std::size_t>(packet * 120 + k)));
        for (int b = 0; b < 4; ++b)
            payload[static_cast<std::size_t>(4 * k + b)] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return payload;
}

// A warp that is not the identity and uses the words that stand for negative values.
MeshTable PatternTable(int seed)
{
    // Odd rows get 0xC001 added, which sets the top bits: with seed 1, column 0 row 1 is 7 + 1 +
    // 0xC001 = 0xC009. Large sums wrap at 16 bits, which is harmless because the same table is
    // both sent and compared.
    MeshTable t;
    for (int c = 0; c < MeshTable::Cols; ++c)
        for (int r = 0; r < MeshTable::Rows; ++r)
            t.at(c, r) =
                static_cast<std::uint16_t>(c * 131 + r * 7 + seed + ((r % 2) ? 0xC001 : 0));
    return t;
}

BoxConfig InfoConfig()
{
    BoxConfig c;
    c.version = {1, 2, 3};
    // The four channels differ from each other, so a swapped channel or a swapped width and height
    // shows in the reply. One output and one input are 0 x 0 and must come back as zero bytes.
    c.output = {{{1920, 1080}, {0, 0}, {1280, 720}, {3840, 2160}}};
    c.input = {{{720, 576}, {1024, 768}, {0, 0}, {1600, 1200}}};
    c.edgeBlend = false;
    c.modelCode = 602;
    c.inputReportLength = 1000; // bounded to the frame
    return c;
}

// TEST_F creates its fixture without arguments, so a box with another configuration needs a
// fixture class of its own.
class SimulatorInfoTest : public SimulatorTest {
  protected:
    SimulatorInfoTest()
        : SimulatorTest(InfoConfig())
    {
    }
};

TEST_F(SimulatorInfoTest, VersionInformationAndResolutionReportsCarryExactBytes)
{
    EXPECT_EQ(dev->inputReportLength(), 513u);
    EXPECT_EQ(dev->attributes().vendorId, 0x0416);
    EXPECT_EQ(dev->attributes().productId, 0xFE01);

    BeginCommand(out, proto::cmd::GetVersion);
    EXPECT_EQ(Exchange(out).bytes(), Frame({{5, 0x01}, {9, 1}, {10, 2}, {11, 3}}).bytes());

    PutChannelCommand(out, proto::cmd::GetInformation, 0);
    // Outputs start at byte 33 and inputs at 65, 4 bytes per channel, width before height and low
    // byte first. 1920 is 0x0780 and so reads 80 07. Output 1 is 0 x 0, which is why bytes 37 to
    // 40 are missing from the list, and input 2 likewise leaves out 73 to 76.
    const InputReport info = Exchange(out);
    EXPECT_EQ(info.bytes(),
              Frame({{5, 0x02},  {9, 0},     // no edge blending
                     {11, 0x5A}, {12, 0x02}, // model 602
                     {33, 0x80}, {34, 0x07}, {35, 0x38}, {36, 0x04}, {41, 0x00}, {42, 0x05},
                     {43, 0xD0}, {44, 0x02}, {45, 0x00}, {46, 0x0F}, {47, 0x70}, {48, 0x08},
                     {65, 0xD0}, {66, 0x02}, {67, 0x40}, {68, 0x02}, {69, 0x00}, {70, 0x04},
                     {71, 0x00}, {72, 0x03}, {77, 0x40}, {78, 0x06}, {79, 0xB0}, {80, 0x04}})
                  .bytes());

    // Changing the resolution sends nothing by itself; the report goes out with the second call.
    // It answers no command, so it is read with NextReply. Here the inputs start at 33, not 65,
    // and the changed channel 2 is at 33 + 4 * 2 = 41.
    box->SetInputResolution(2, {1280, 720});
    box->SendInputResolution(2);
    EXPECT_EQ(NextReply().bytes(), Frame({{5, 0x04},
                                          {9, 2},
                                          {33, 0xD0},
                                          {34, 0x02},
                                          {35, 0x40},
                                          {36, 0x02},
                                          {37, 0x00},
                                          {38, 0x04},
                                          {39, 0x00},
                                          {40, 0x03},
                                          {41, 0x00},
                                          {42, 0x05},
                                          {43, 0xD0},
                                          {44, 0x02},
                                          {45, 0x40},
                                          {46, 0x06},
                                          {47, 0xB0},
                                          {48, 0x04}})
                                       .bytes());
    box->SendOutputResolution(3);
    EXPECT_EQ(NextReply().bytes(), Frame({{5, 0x05},
                                          {9, 3},
                                          {33, 0x80},
                                          {34, 0x07},
                                          {35, 0x38},
                                          {36, 0x04},
                                          {41, 0x00},
                                          {42, 0x05},
                                          {43, 0xD0},
                                          {44, 0x02},
                                          {45, 0x00},
                                          {46, 0x0F},
                                          {47, 0x70},
                                          {48, 0x08}})
                                       .bytes());
    // Proves that each step above gave exactly one report, and that the resolution change did not
    // send an extra one.
    EXPECT_TRUE(NoReplyQueued());
}

TEST_F(SimulatorTest, DefaultBoxIsFourFullHdChannelsWithEdgeBlendingAndVersion123)
{
    BeginCommand(out, proto::cmd::GetVersion);
    const InputReport version = Exchange(out);
    // Compared as int, so that a failure prints numbers and not characters.
    EXPECT_EQ((std::array<int, 3>{version[9], version[10], version[11]}),
              (std::array<int, 3>{1, 2, 3}));
    PutChannelCommand(out, proto::cmd::GetInformation, 0);
    const InputReport info = Exchange(out);
    EXPECT_EQ(info[9], 1);
    EXPECT_EQ(info.readU16(11), 0);
    // Walks over both resolution tables of the information reply, with outputs from 33 and inputs
    // from 65.
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t base : {33u, 65u}) {
            EXPECT_EQ(info.readU16(base + 4 * c), 1920);
            EXPECT_EQ(info.readU16(base + 4 * c + 2), 1080);
        }
}

TEST_F(SimulatorTest, FullMeshUploadIsCommittedToTheNamedChannelOnly)
{
    const MeshTable x = PatternTable(1);
    // The seed differs from that of the X table, so tables that got mixed up would not compare
    // equal.
    const MeshTable y = PatternTable(5000);
    std::vector<std::uint32_t> replies;
    for (std::uint32_t code : {proto::cmd::MeshXPacket, proto::cmd::MeshYPacket}) {
        const MeshTable& table = code == proto::cmd::MeshXPacket ? x : y;
        // Column indexes run 0, 3, ... 123. That makes 41 packets of three columns and a last one
        // of two, 41 * 3 + 2 = 125 columns in 42 packets.
        for (int index = 0; index < 125; index += 3) {
            const int cols = index > 120 ? 2 : 3;
            PutTablePacket(out, code, static_cast<std::uint8_t>(index),
                           static_cast<std::uint8_t>(cols), MeshPayload(table, index, cols));
            replies.push_back(CodeOf(Exchange(out)));
        }
    }
    PutMeshCommit(out, 2);
    replies.push_back(CodeOf(Exchange(out)));

    // Each packet is answered with its own code, so the replies are 42 for X, 42 for Y and one for
    // the commit. The box must have recorded the same codes in the same order.
    std::vector<std::uint32_t> expected(42, 0x1001);
    expected.insert(expected.end(), 42, 0x1002);
    expected.push_back(0x1003);
    EXPECT_EQ(replies, expected);
    EXPECT_EQ(box->ReceivedCodes(), expected);

    const std::vector<ReceivedReport> sent = box->Received();
    // Stops the test here if the count is off, because sent.back() below needs a list that is not
    // empty.
    ASSERT_EQ(sent.size(), 85u);
    EXPECT_EQ(sent.back().length, 513u);
    // The commit carries its channel as four bytes from 9 on, low byte first, unlike the commands
    // that name a channel in byte 9 alone.
    EXPECT_EQ((std::array<int, 4>{sent.back().bytes[9], sent.back().bytes[10],
                                  sent.back().bytes[11], sent.back().bytes[12]}),
              (std::array<int, 4>{2, 0, 0, 0}));
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_LE(sent[i - 1].time, sent[i].time);

    // The packets name no channel. They fill a pending mesh, and only the commit decides which
    // channel gets it, so the other three must still hold the identity and count no commit.
    EXPECT_EQ(box->MeshX(2).words, x.words);
    EXPECT_EQ(box->MeshY(2).words, y.words);
    EXPECT_EQ(box->CommitCount(2), 1);
    for (int ch : {0, 1, 3}) {
        EXPECT_EQ(box->MeshX(ch).words, IdentityMeshX().words) << ch;
        EXPECT_EQ(box->MeshY(ch).words, IdentityMeshY().words) << ch;
        EXPECT_EQ(box->CommitCount(ch), 0) << ch;
    }
}

TEST_F(SimulatorTest, RegistersWrittenPerChannelAndBankReadBackAsPairs)
{
    // A write to address 0x00 selects the bank for the pairs after it. This batch puts 0x40 and
    // 0x42 into bank 3 and 0x38 into bank 4, then goes back to bank 0. The reply only names the
    // channel and the number of pairs.
    const std::vector<RegisterPair> cursor{{0x00, 0x03}, {0x40, 0x8A}, {0x42, 0x10},
                                           {0x00, 0x04}, {0x38, 0xFF}, {0x00, 0x00}};
    PutRegisterWrite(out, 1, cursor);
    EXPECT_EQ(Exchange(out).bytes(), Frame({{5, 0x01}, {6, 0x20}, {9, 1}, {10, 6}}).bytes());

    // The bank that a write leaves selected stays selected for the next one.
    const std::vector<RegisterPair> bank0{{0x10, 0x55}};
    const std::vector<RegisterPair> select5{{0x00, 0x05}};
    const std::vector<RegisterPair> pattern{{0x52, 0x07}};
    const std::vector<RegisterPair> other{{0x52, 0x09}};
    // Sent as separate requests so that the selection has to survive between frames: 0x10 goes to
    // bank 0, where the first batch ended, and 0x52 to bank 5 after the switch.
    PutRegisterWrite(out, 1, bank0);
    Exchange(out);
    PutRegisterWrite(out, 1, select5);
    Exchange(out);
    PutRegisterWrite(out, 1, pattern);
    Exchange(out);
    PutRegisterWrite(out, 2, other); // channel 2 has its own bank selection
    Exchange(out);
    EXPECT_EQ(box->SelectedBank(1), 5);
    EXPECT_EQ(box->SelectedBank(2), 0);

    // A read names its own bank, here 3, although 5 is selected. The pairs come back in the order
    // asked for. Address 0x00 reads as the bank number, and 0x41, which was not written, reads as
    // zero.
    const std::vector<std::uint8_t> addresses{0x40, 0x00, 0x42, 0x41};
    PutRegisterRead(out, 1, 3, addresses);
    EXPECT_EQ(Exchange(out).bytes(), Frame({{5, 0x02},
                                            {6, 0x20},
                                            {9, 1},
                                            {10, 4},
                                            {11, 3},
                                            {33, 0x40},
                                            {34, 0x8A},
                                            {35, 0x00},
                                            {36, 0x03},
                                            {37, 0x42},
                                            {38, 0x10},
                                            {39, 0x41},
                                            {40, 0x00}})
                                         .bytes());

    struct Case {
        std::uint8_t channel, bank, address, value;
    };
    // The last case shows that banks are separate for each channel: 0x52 in bank 5 was written on
    // channel 1 only, so channel 2 reads zero there.
    for (const Case& c : {Case{1, 4, 0x38, 0xFF}, Case{1, 0, 0x10, 0x55}, Case{1, 5, 0x52, 0x07},
                          Case{2, 0, 0x52, 0x09}, Case{2, 5, 0x52, 0x00}}) {
        const std::vector<std::uint8_t> one{c.address};
        PutRegisterRead(out, c.channel, c.bank, one);
        const InputReport reply = Exchange(out);
        EXPECT_EQ(reply[10], 1);
        EXPECT_EQ(reply[33], c.address);
        EXPECT_EQ(reply[34], c.value) << int(c.channel) << "/" << int(c.bank);
    }

    // Counts beyond what a request may carry are cut to 128 registers.
    std::vector<std::uint8_t> all(128);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    PutRegisterRead(out, 1, 3, all);
    // Set after the request is built, so the count claims more than the 128 addresses it holds.
    out[10] = 255;
    const InputReport bankRead = Exchange(out);
    EXPECT_EQ(bankRead[10], 128);
    // Address 0x40 is the pair with index 64, at bytes 161 and 162, and must hold the value
    // written to bank 3 earlier. The last of the 128 pairs ends at byte 288, so byte 289 has to be
    // zero.
    EXPECT_EQ(bankRead[33 + 2 * 0x40], 0x40);
    EXPECT_EQ(bankRead[34 + 2 * 0x40], 0x8A);
    EXPECT_EQ(bankRead[33 + 2 * 128], 0);
}

TEST_F(SimulatorTest, UniformityUploadAndSaveIntoSlotNineKeepChannelMeshAndTables)
{
    // Give channel 1 a warp of its own: three columns and a commit.
    const MeshTable warped = PatternTable(77);
    PutTablePacket(out, proto::cmd::MeshXPacket, 0, 3, MeshPayload(warped, 0, 3));
    Exchange(out);
    PutMeshCommit(out, 1);
    Exchange(out);

    UniformityTables tables;
    for (int i = 0; i < UniEntries; ++i) {
        // Gain falls from 16383 in steps of 11, and offset runs through -512 to 511, so that
        // entries out of place and lost signs both show.
        tables.gain.at(static_cast<std::size_t>(i)) = 16383 - 11 * i;
        tables.offset.at(static_cast<std::size_t>(i)) = (i * 3) % 1024 - 512;
    }
    tables.enable = 1;

    std::vector<std::uint32_t> replies;
    for (int packet = 0; packet < 6; ++packet) {
        std::vector<std::uint8_t> payload = EntriesPayload(tables.gain, packet);
        if (packet == 5) // the bytes behind the last 80 gain entries mean nothing
            std::fill(payload.begin() + 320, payload.end(), 0xEE);
        PutTablePacket(out, proto::cmd::UniGainPacket, static_cast<std::uint8_t>(packet), payload);
        replies.push_back(CodeOf(Exchange(out)));
    }
    for (int packet = 0; packet < 6; ++packet) {
        PutTablePacket(out, proto::cmd::UniOffsetPacket, static_cast<std::uint8_t>(packet),
                       EntriesPayload(tables.offset, packet));
        if (packet == 5)
            out[512] = tables.enable;
        replies.push_back(CodeOf(Exchange(out)));
    }
    // Stores the state of channel 1 in slot 9, the highest one there is. The uniformity packets
    // named no channel, so this command is what ties the uploaded tables to channel 1.
    PutChannelCommand(out, proto::cmd::SaveWarpMap, 1, 9);
    EXPECT_EQ(Exchange(out).bytes(), Frame({{5, 0x01}, {6, 0x04}, {9, 1}, {10, 9}}).bytes());

    std::vector<std::uint32_t> expected(6, 0x1004);
    expected.insert(expected.end(), 6, 0x1005);
    EXPECT_EQ(replies, expected);
    EXPECT_EQ(box->PendingUniformity(), tables);

    const std::optional<WarpSlot> slot = box->Slot(9);
    // Stops the test if the slot is empty, because the checks below read through the optional.
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->channel, 1);
    EXPECT_EQ(slot->uniformity, tables);
    EXPECT_EQ(slot->meshX.words, box->MeshX(1).words);
    // Both sides of the border are checked: column 2 is the last one uploaded, and column 3 must
    // still be the identity.
    EXPECT_EQ(slot->meshX.at(2, 77), warped.at(2, 77));
    EXPECT_EQ(slot->meshX.at(3, 0), IdentityMeshX().at(3, 0));
    EXPECT_EQ(slot->meshY.words, IdentityMeshY().words);
    EXPECT_EQ(box->Uniformity(1), tables);
    for (int s = 0; s < 9; ++s)
        EXPECT_FALSE(box->Slot(s).has_value()) << s;

    // Loading warp program 15 puts slot 9 into another channel.
    PutTextCommand(out, 3, proto::mn::LoadWarpProgram, 15);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x3001u);
    EXPECT_EQ(box->MeshX(3).words, slot->meshX.words);
    EXPECT_EQ(box->Uniformity(3), tables);
}

TEST_F(SimulatorTest, TextCommandsAreParsedAndKeptPerChannelAndMnemonic)
{
    // Each case builds its command with the helper under test and names the parsed line the box
    // should keep: channel, text, mnemonic, value and whether the value counts tenths.
    struct Case {
        std::uint8_t channel;
        std::function<void(OutputReport&, std::uint8_t)> put;
        TextLine expected;
    };
    // The text starts at byte 33, so the number field is 39 to 42. From +2.200000 that leaves
    // +2.2, kept as 22 tenths. Lines whose field is not a number, such as W022, have no value, and
    // the B39 line is kept under its whole text.
    const std::vector<Case> cases{
        {0,
         [](OutputReport& o, std::uint8_t ch) { PutTextCommand(o, ch, "HZM", 5); },
         {0, "S00HZM+005", "HZM", 5, false}},
        {1,
         [](OutputReport& o, std::uint8_t ch) { PutTextCommand(o, ch, "OLE", -900); },
         {1, "S00OLE-900", "OLE", -900, false}},
        // The tenths lines run on behind the line end; only 39..42 count.
        {2,
         [](OutputReport& o, std::uint8_t ch) { PutTextCommandField(o, ch, "EBG", "+2.200000"); },
         {2, "S00EBG+2.2", "EBG", 22, true}},
        {2,
         [](OutputReport& o, std::uint8_t ch) { PutTextCommandField(o, ch, "EBL", "+0.900000"); },
         {2, "S00EBL+0.9", "EBL", 9, true}},
        {3,
         [](OutputReport& o, std::uint8_t ch) { PutTextLine(o, ch, "B39CHOD901"); },
         {3, "B39CHOD901", "B39CHOD901", std::nullopt, false}},
        {0,
         [](OutputReport& o, std::uint8_t ch) { PutTextLine(o, ch, "S00VKYW022"); },
         {0, "S00VKYW022", "VKY", std::nullopt, false}},
        {0,
         [](OutputReport& o, std::uint8_t ch) { PutTextCommand(o, ch, "HZM", 7); },
         {0, "S00HZM+007", "HZM", 7, false}},
    };
    // Both HZM lines for channel 0 belong in this list, because the box keeps every line in order.
    // The value lookup below gives only the later one, 7 and not 5.
    std::vector<TextLine> expected;
    for (const Case& c : cases) {
        c.put(out, c.channel);
        EXPECT_EQ(Exchange(out).bytes(), Frame({{5, 0x01}, {6, 0x30}, {9, c.channel}}).bytes())
            << c.expected.text;
        expected.push_back(c.expected);
    }
    EXPECT_EQ(box->TextLines(), expected);
    EXPECT_EQ(box->TextValue(0, "HZM"), 7);
    // The same mnemonic was sent to channel 0 only, so channel 1 must have no value and not a
    // zero.
    EXPECT_EQ(box->TextValue(1, "HZM"), std::nullopt);
    EXPECT_EQ(box->TextValue(1, "OLE"), -900);
    EXPECT_EQ(box->TextValue(2, "EBG"), 22);
    EXPECT_EQ(box->LastText(3, "B39CHOD901"), expected[4]);
}

TEST_F(SimulatorTest, ChannelSelectionMarkerResetsAndProfilesChangeTheBox)
{
    PutChannelCommand(out, proto::cmd::SelectChannel, 2, 4);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0003u);
    EXPECT_EQ(box->SelectedChannel(), 2);
    EXPECT_EQ(box->SelectedTab(), 4);

    PutChannelCommand(out, proto::cmd::EdgeBlendMarker, 1, 1);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0202u);
    EXPECT_TRUE(box->Marker(1));
    EXPECT_FALSE(box->Marker(0));

    const MeshTable warped = PatternTable(9);
    PutTablePacket(out, proto::cmd::MeshYPacket, 6, 3, MeshPayload(warped, 6, 3));
    Exchange(out);
    PutMeshCommit(out, 0);
    Exchange(out);
    PutTextCommand(out, 0, "EGR", 80);
    Exchange(out);
    // A copy taken before the reset, to compare with after the profile is loaded. The check below
    // it makes sure the warp really changed; otherwise the later comparison would prove nothing.
    const MeshTable saved = box->MeshY(0);
    ASSERT_NE(saved.words, IdentityMeshY().words);

    PutChannelCommand(out, proto::cmd::SaveProfile, 0, 2);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0501u);
    // A profile belongs to a channel and a number together, so number 2 of channel 1 must still be
    // empty.
    ASSERT_TRUE(box->Profile(0, 2).has_value());
    EXPECT_FALSE(box->Profile(1, 2).has_value());

    PutChannelCommand(out, proto::cmd::ResetBoxWarp, 0);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0101u);
    EXPECT_EQ(box->MeshY(0).words, IdentityMeshY().words);
    // The gain is changed after the save, and the warp was reset just before, so loading the
    // profile has to bring back both the mesh and the text value of 80.
    PutTextCommand(out, 0, "EGR", 10);
    Exchange(out);

    PutChannelCommand(out, proto::cmd::LoadProfile, 0, 2);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0502u);
    EXPECT_EQ(box->MeshY(0).words, saved.words);
    EXPECT_EQ(box->TextValue(0, "EGR"), 80);

    BeginCommand(out, proto::cmd::ResetAll);
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0102u);
    EXPECT_EQ(box->ResetAllCount(), 1);
    EXPECT_EQ(box->MeshY(0).words, IdentityMeshY().words);
    EXPECT_FALSE(box->Marker(1));
}

TEST_F(SimulatorTest, CommandsThatMakeNoSenseAreIgnoredWithoutReply)
{
    struct Case {
        const char* what;
        std::function<void(OutputReport&)> put;
        // The number of bytes really sent. Cases with a smaller value test a frame that ends too
        // early although its content is right.
        std::size_t length = 513;
    };
    const std::vector<std::uint8_t> mesh(468, 0x11);
    // Most cases lie just past a limit: columns end at 124, channels at 3, slots at 9. The lengths
    // do too: a code needs bytes 5 to 8, so 8 bytes are one short, and LF is byte 44, so 44 bytes
    // end before it. Channel 2^24 sets only the top byte and would pass for channel 0 if just byte
    // 9 were read.
    const std::vector<Case> cases{
        {"save into slot 10", [](OutputReport& o) { PutChannelCommand(o, 0x0401, 0, 10); }},
        {"save for channel 4", [](OutputReport& o) { PutChannelCommand(o, 0x0401, 4, 0); }},
        {"profile 5", [](OutputReport& o) { PutChannelCommand(o, 0x0501, 0, 5); }},
        {"mesh column 125", [&](OutputReport& o) { PutTablePacket(o, 0x1001, 125, 3, mesh); }},
        {"mesh of no columns", [&](OutputReport& o) { PutTablePacket(o, 0x1001, 0, 0, mesh); }},
        {"mesh of four columns", [&](OutputReport& o) { PutTablePacket(o, 0x1002, 0, 4, mesh); }},
        {"mesh cut short", [&](OutputReport& o) { PutTablePacket(o, 0x1001, 0, 3, mesh); }, 400},
        {"commit for channel 4", [](OutputReport& o) { PutMeshCommit(o, 4); }},
        {"commit for channel 2^24", [](OutputReport& o) { PutMeshCommit(o, 1u << 24); }},
        {"uniformity packet 6", [&](OutputReport& o) { PutTablePacket(o, 0x1004, 6, mesh); }},
        {"last offset packet without the enable byte",
         [&](OutputReport& o) { PutTablePacket(o, 0x1005, 5, mesh); }, 512},
        {"register write for channel 9",
         [](OutputReport& o) { PutChannelCommand(o, 0x2001, 9, 1); }},
        {"text with a bad number",
         [](OutputReport& o) { PutTextCommandField(o, 0, "HZM", "+0x5"); }},
        {"unknown mnemonic", [](OutputReport& o) { PutTextCommand(o, 0, "XYZ", 1); }},
        {"text for channel 4", [](OutputReport& o) { PutTextCommand(o, 4, "HZM", 1); }},
        {"text without line end",
         [](OutputReport& o) {
             PutTextCommand(o, 0, "HZM", 1);
             // Byte 43 is where CR belongs, right behind the number field in 39 to 42.
             o[43] = ' ';
         }},
        {"text cut before LF", [](OutputReport& o) { PutTextCommand(o, 0, "HZM", 1); }, 44},
        {"unknown code", [](OutputReport& o) { BeginCommand(o, 0x7777); }},
        {"frame without a whole code", [](OutputReport& o) { BeginCommand(o, 0x0001); }, 8},
    };
    const MeshTable pendingX = box->PendingMeshX();
    for (const Case& c : cases) {
        // A new report for each case, so that no bytes of the case before can make a bad command
        // look different.
        OutputReport o;
        c.put(o);
        const std::size_t ignored = box->IgnoredCount();
        // The write itself succeeds, since the device takes the frame and it is the box that
        // ignores it. The count must go up by exactly one for each case.
        EXPECT_TRUE(dev->write(o.data(), c.length)) << c.what;
        EXPECT_TRUE(NoReplyQueued()) << c.what;
        EXPECT_EQ(box->IgnoredCount(), ignored + 1) << c.what;
    }
    EXPECT_EQ(box->PendingMeshX().words, pendingX.words);
    EXPECT_FALSE(box->Slot(0).has_value());
    EXPECT_TRUE(box->TextLines().empty());
    // Ignored frames are still recorded, and with the length that was sent: the last one shows 8
    // bytes and is not filled up to 513.
    EXPECT_EQ(box->ReceivedCount(), cases.size());
    EXPECT_EQ(box->Received().back().length, 8u);
}

TEST_F(SimulatorTest, DroppedSilentAndLateRepliesAndUnplug)
{
    BeginCommand(out, proto::cmd::GetVersion);

    // Drop: the first of two replies is lost.
    box->DropNextReplies(1);
    Send(out);
    // A different command from the first, so the code of the one reply that arrives tells which of
    // the two was lost.
    PutChannelCommand(out, proto::cmd::GetInformation, 0);
    Send(out);
    EXPECT_EQ(CodeOf(NextReply()), 0x0002u);
    EXPECT_TRUE(NoReplyQueued());
    EXPECT_EQ(box->PendingDrops(), 0);

    // Silence: commands are taken and recorded, nothing comes back, not even later.
    BeginCommand(out, proto::cmd::GetVersion);
    box->SetSilent(true);
    const std::size_t before = box->ReceivedCount();
    Send(out);
    // A report the box sends on its own is held back by the silence too. It is no received
    // command, so the count below goes up by one only.
    box->SendInputResolution(0);
    InputReport reply;
    EXPECT_EQ(dev->read(reply.data(), reply.size(), 50), 0);
    EXPECT_EQ(box->ReceivedCount(), before + 1);
    box->SetSilent(false);
    EXPECT_TRUE(NoReplyQueued());
    EXPECT_EQ(CodeOf(Exchange(out)), 0x0001u);

    // Latency: the reply is not readable before its time.
    box->SetLatency(300ms);
    // Taken before the command is sent, so the measured time covers the whole latency and cannot
    // come out short.
    const auto start = std::chrono::steady_clock::now();
    Send(out);
    EXPECT_TRUE(NoReplyQueued());
    EXPECT_EQ(CodeOf(NextReply()), 0x0001u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    box->SetLatency(0ms);

    // Unplug wakes a reader that waits, and the device stays dead after a replug.
    std::atomic<int> result{1};
    std::thread reader([&] {
        InputReport r;
        result = dev->read(r.data(), r.size(), 10000);
    });
    // Three commands came after the count was taken: the one during the silence, the exchange
    // behind it and the delayed one. A fourth does not come, so the second wait has to run out.
    EXPECT_TRUE(box->WaitForReceivedCount(before + 3, 0ms));
    EXPECT_FALSE(box->WaitForReceivedCount(before + 4, 10ms));
    // Let the reader settle into its wait.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The wait has a limit, so a box that does not get there fails the test instead of hanging it.
    while (!box->Drained() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(box->Drained());
    box->Unplug();
    reader.join();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(Send(out));
    EXPECT_EQ(dev->read(reply.data(), reply.size(), 10000), -1);
    box->Replug();
    EXPECT_EQ(dev->read(reply.data(), reply.size(), 0), -1);
    EXPECT_FALSE(Send(out));

    // Only a device made after the replug can talk to the box again. The buffer still holds the
    // version request.
    SimulatedDevice fresh(box);
    EXPECT_TRUE(fresh.write(out.data(), out.size()));
    EXPECT_EQ(fresh.read(reply.data(), reply.size(), ReplyTimeoutMs), 513);
    EXPECT_EQ(CodeOf(reply), 0x0001u);
}

TEST(SimulatorBackendTest, ListsAndOpensThePluggedBoxAndReportsChangesOnItsThread)
{
    auto box = std::make_shared<BoxSimulator>();
    SimulatorBackend backend(box);
    int changes = 0;
    std::thread::id handlerThread;
    // The counter and the thread id are plain variables. That works because the handler is
    // expected on this thread, inside processEvents.
    backend.setChangeHandler([&] {
        ++changes;
        handlerThread = std::this_thread::get_id();
    });

    ASSERT_EQ(backend.enumerate().size(), 1u);
    EXPECT_EQ(backend.enumerate()[0].vendorId, 0x0416);
    EXPECT_EQ(backend.enumerate()[0].productId, 0xFE01);
    // One wrong product id and one wrong vendor id, so matching on only one of the two would fail
    // here.
    EXPECT_FALSE(backend.open(0x0416, 0xFE02));
    EXPECT_FALSE(backend.open(0x0417, 0xFE01));
    auto device = backend.open(0x0416, 0xFE01);
    ASSERT_TRUE(device);

    // Unplugs from another thread and joins it at once, so the change has been raised before the
    // counter is read. It must still be zero until events are processed here.
    std::thread([&] { box->Unplug(); }).join();
    EXPECT_EQ(changes, 0); // delivered through the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_TRUE(backend.enumerate().empty());
    EXPECT_FALSE(backend.open(0x0416, 0xFE01));

    backend.replug();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(backend.enumerate().size(), 1u);
    std::uint8_t frame[513]{};
    // The device opened before the unplug stays dead even though the box is listed again; the
    // caller has to open a new one.
    EXPECT_EQ(device->read(frame, sizeof frame, 0), -1);
    EXPECT_TRUE(backend.open(0x0416, 0xFE01));
}

TEST_F(SimulatorTest, RandomFramesNeverBreakTheBox)
{
    const std::vector<std::uint32_t> codes{0x0001, 0x0002, 0x0003, 0x0101, 0x0102, 0x0202,
                                           0x0301, 0x0401, 0x0501, 0x0502, 0x1001, 0x1002,
                                           0x1003, 0x1004, 0x1005, 0x2001, 0x2002, 0x3001};
    std::atomic<bool> stop{false};
    // Takes replies while the frames are written, so reading and writing overlap and the queue
    // does not just fill up. The short timeout lets the loop notice stop soon.
    std::thread reader([&] {
        std::uint8_t frame[513];
        while (!stop)
            dev->read(frame, sizeof frame, 5);
    });

    // A fixed seed, so a failing run can be repeated with the same frames.
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 513);
    std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
    for (int i = 0; i < 4000; ++i) {
        std::vector<std::uint8_t> frame(513);
        for (auto& b : frame)
            b = static_cast<std::uint8_t>(byte(rng));
        // Every fourth frame stays fully random. The others get a known code and a byte 9 from 0
        // to 7, which for a channel is valid up to 3 and out of range above that.
        if (i % 4 != 0) { // mostly known codes with small fields, to reach the handlers
            const std::uint32_t code = codes[pick(rng)];
            for (int k = 0; k < 4; ++k)
                frame[static_cast<std::size_t>(5 + k)] = static_cast<std::uint8_t>(code >> (8 * k));
            frame[9] = static_cast<std::uint8_t>(byte(rng) % 8);
            if (i % 3 == 0)
                frame[10] = static_cast<std::uint8_t>(byte(rng) % 8);
            if (code == 0x3001 && i % 2 == 0) {
                // The sign follows i % 3, giving +1.5, -1.5 and the malformed x1.5. The line is 12
                // characters long and fills bytes 33 to 44.
                const std::string line = "S00HZM" + std::string(1, "+-x"[i % 3]) + "1.5\r\n";
                std::copy(line.begin(), line.end(), frame.begin() + 33);
            }
        }
        // The length is random from 0 to 513, so many frames are cut in the middle of a field that
        // their code needs.
        dev->write(frame.data(), length(rng));
    }
    stop = true;
    // Joined before the checks below, since the reader would otherwise take the replies they wait
    // for.
    reader.join();

    EXPECT_FALSE(dev->write(nullptr, 513));
    std::vector<std::uint8_t> tooLong(514);
    EXPECT_FALSE(dev->write(tooLong.data(), tooLong.size()));
    std::uint8_t small[4];
    // Clears replies left over from the random frames, so that the next read gets the version
    // reply. A buffer of 4 bytes then receives just that many.
    dev->flush();
    BeginCommand(out, proto::cmd::GetVersion);
    Send(out);
    EXPECT_EQ(dev->read(small, sizeof small, ReplyTimeoutMs), 4);

    box->Flush();
    out = OutputReport{};
    BeginCommand(out, proto::cmd::GetVersion);
    // After all the random input the box still gives the exact version reply.
    EXPECT_EQ(Exchange(out).bytes(), Frame({{5, 0x01}, {9, 1}, {10, 2}, {11, 3}}).bytes());
}

} // namespace
