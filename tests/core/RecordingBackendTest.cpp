#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EventPump.h"
#include "tool/Tool.h"
#include "link/RecordingBackend.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"

using namespace zevir;
using namespace zevir::test;

namespace {

struct Line {
    long long micros = 0;
    std::string direction;
    std::string hex;
};

std::vector<Line> ReadLines(const QString& path)
{
    QFile file(path);
    std::vector<Line> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    std::istringstream in(file.readAll().toStdString());
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        Line line;
        fields >> line.micros >> line.direction >> line.hex;
        lines.push_back(line);
    }
    return lines;
}

std::string Hex(const Report::Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace

TEST(RecordingBackend, RecordsEveryReportBothWaysInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.txt");
    std::string error;
    auto recorder = ReportRecorder::Open(path.toStdString(), error);
    ASSERT_TRUE(recorder) << error;
    auto box = std::make_shared<BoxSimulator>();
    {
        Tool tool(
            std::make_unique<RecordingBackend>(std::make_unique<SimulatorBackend>(box), recorder));
        tool.context().pause = [](int) {};
        tool.link().LinkBtnClick();
        ASSERT_TRUE(PumpUntil([&] { return tool.state().ActiveChannelMask != 0; }));
        ASSERT_TRUE(PumpUntil([&] { return box->QueuedReplies() == 0; }));
        tool.link().LinkBtnClick();
    }

    const std::vector<Line> lines = ReadLines(path);
    ASSERT_GE(lines.size(), 4u);
    std::vector<std::string> out;
    std::vector<std::string> in;
    long long last = 0;
    for (const Line& line : lines) {
        ASSERT_EQ(line.hex.size(), 1026u) << line.direction;
        EXPECT_GE(line.micros, last);
        last = line.micros;
        ASSERT_TRUE(line.direction == "out" || line.direction == "in") << line.direction;
        (line.direction == "out" ? out : in).push_back(line.hex);
    }
    // Every frame the box received, as it received it.
    std::vector<std::string> received;
    for (const ReceivedReport& r : box->Received())
        received.push_back(Hex(r.bytes));
    EXPECT_EQ(out, received);
    // Version request first (code 0x0001 in bytes 5..8), then the information request.
    EXPECT_EQ(out[0].substr(0, 18), "000000000001000000");
    EXPECT_EQ(out[1].substr(0, 18), "000000000002000000");
    // The box's answers to both, whole frames with the report ID at byte 0.
    ASSERT_GE(in.size(), 2u);
    EXPECT_EQ(in[0].substr(10, 8), "01000000");
    EXPECT_EQ(in[1].substr(10, 8), "02000000");
}

TEST(RecordingBackend, AFileThatCannotBeWrittenIsRefusedWithItsName)
{
    std::string error;
    EXPECT_FALSE(ReportRecorder::Open("/nonexistent-folder/session.txt", error));
    EXPECT_NE(error.find("/nonexistent-folder/session.txt"), std::string::npos) << error;
}
