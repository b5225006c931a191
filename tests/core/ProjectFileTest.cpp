#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/ChannelDefaults.h"
#include "persistence/ProjectFile.h"

using namespace zevir;

namespace {

// Every field of every channel holds a value of its own, so that two fields
// swapped or one left out cannot round-trip unnoticed.
ToolState Rig()
{
    ToolState s;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        ChannelState& c = s.channels[static_cast<std::size_t>(ch)];
        c.OutputWidth = 1920 - 64 * ch;
        c.OutputHeight = 1080 - 8 * ch;
        c.GridMode = 2 + ch;
        for (int col = 0; col < GridSize; ++col)
            for (int row = 0; row < GridSize; ++row)
                c.GridOffset[col][row] = {col * 100 + row + ch, -(row * 100 + col) - ch};
        for (int k = 0; k < CornerCount; ++k)
            c.CornerOffset[k] = {10 * k + ch, -20 * k - ch};
        c.EdgeLeft = 50 + ch;
        c.EdgeRight = 800 - ch;
        c.EdgeTop = 0;
        c.EdgeBottom = 120 + ch;
        c.EdgeLeftShift = 1 + ch;
        c.EdgeRightShift = 2 + ch;
        c.EdgeTopShift = 3 + ch;
        c.EdgeBottomShift = 500 - ch;
        c.CornerTL = -300 + ch;
        c.CornerTR = -5 - ch;
        c.CornerBL = 7 + ch;
        c.CornerBR = 300 - ch;
        c.GammaTrans = 9 + ch;
        c.GammaGain = 11 + ch;
        c.Bias = 25 - ch;
        c.TransOffsetR = 12 + ch;
        c.TransOffsetG = 13 + ch;
        c.TransOffsetB = 14 + ch;
        c.NonTransOffsetR = 15 + ch;
        c.NonTransOffsetG = 16 + ch;
        c.NonTransOffsetB = 100 - ch;
        c.ColorGainR = 17 + ch;
        c.ColorGainG = 18 + ch;
        c.ColorGainB = 19 + ch;
        c.ColorOffsetR = 20 + ch;
        c.ColorOffsetG = 21 + ch;
        c.ColorOffsetB = 22 + ch;
        c.UniEnable = ch & 1;
        c.UniAutoUpdate = (ch & 1) ^ 1;
        c.HZoom = 14 - ch;
        c.VZoom = 3 + ch;
        c.HPan = 2 + ch;
        c.VPan = 1 + ch;
        c.OverLapLeft = -900 + ch;
        c.OverLapRight = -33 - ch;
        c.OverLapTop = 44 + ch;
        c.OverLapBottom = 900 - ch;
        for (int i = 0; i < UniEntries; ++i) {
            c.UniGain[static_cast<std::size_t>(i)] = (i * 37 + ch * 11) % 16384;
            c.UniOffset[static_cast<std::size_t>(i)] = (i * 13 + ch) % 1024 - 512;
        }
    }
    return s;
}

QJsonObject Parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray Dump(const QJsonObject& root)
{
    return QJsonDocument(root).toJson();
}

// Changes one value of channel ch of an encoded project.
QByteArray WithChannelValue(int ch, const QString& key, const QJsonValue& value)
{
    QJsonObject root = Parse(EncodeProject(ProjectFromState(Rig())));
    QJsonArray channels = root["channels"].toArray();
    QJsonObject c = channels[ch].toObject();
    if (value.isUndefined())
        c.remove(key);
    else
        c[key] = value;
    channels[ch] = c;
    root["channels"] = channels;
    return Dump(root);
}

QByteArray WithWarpValue(int ch, const QString& key, const QJsonValue& value)
{
    QJsonObject root = Parse(EncodeProject(ProjectFromState(Rig())));
    QJsonArray channels = root["channels"].toArray();
    QJsonObject c = channels[ch].toObject();
    QJsonObject warp = c["warp"].toObject();
    warp[key] = value;
    c["warp"] = warp;
    channels[ch] = c;
    root["channels"] = channels;
    return Dump(root);
}

QByteArray WithRootValue(const QString& key, const QJsonValue& value)
{
    QJsonObject root = Parse(EncodeProject(ProjectFromState(Rig())));
    if (value.isUndefined())
        root.remove(key);
    else
        root[key] = value;
    return Dump(root);
}

QJsonArray Entries(int count, int value)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(value);
    return a;
}

QJsonArray OneChanged(int count, int value, int at, const QJsonValue& changed)
{
    QJsonArray a = Entries(count, value);
    a[at] = changed;
    return a;
}

QJsonArray GridWith(int at, const QJsonValue& pair)
{
    QJsonArray grid;
    for (int i = 0; i < GridSize * GridSize; ++i)
        grid.append(QJsonArray{0, 0});
    grid[at] = pair;
    return grid;
}

} // namespace

TEST(ProjectFile, EveryFieldOfEveryChannelSurvivesARoundTrip)
{
    const ToolState rig = Rig();
    const ProjectReadResult read = DecodeProject(EncodeProject(ProjectFromState(rig)));
    ASSERT_TRUE(read.project) << read.error.message();

    ToolState loaded;
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(loaded, ch);
    StoreProjectValues(*read.project, loaded);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const ChannelState& want = rig.channels[static_cast<std::size_t>(ch)];
        const ChannelState& got = loaded.channels[static_cast<std::size_t>(ch)];
        EXPECT_EQ(read.project->channels[static_cast<std::size_t>(ch)].warp,
                  RecordFromChannel(want))
            << "CH " << ch + 1;
        for (const ProjectValueField& f : ProjectValueFields)
            EXPECT_EQ(got.*(f.member), want.*(f.member)) << "CH " << ch + 1 << " " << f.name;
        EXPECT_EQ(got.UniGain, want.UniGain) << "CH " << ch + 1;
        EXPECT_EQ(got.UniOffset, want.UniOffset) << "CH " << ch + 1;
    }
}

TEST(ProjectFile, StoresTheFieldsUnderTheirNamesWithAFormatVersion)
{
    const QJsonObject root = Parse(EncodeProject(ProjectFromState(Rig())));
    EXPECT_EQ(root["format"].toString(), "zevir2-project");
    EXPECT_EQ(root["version"].toInt(), 1);
    const QJsonObject ch2 = root["channels"].toArray()[1].toObject();
    EXPECT_EQ(ch2["EdgeLeft"].toInt(), 51);
    EXPECT_EQ(ch2["CornerTR"].toInt(), -6);
    EXPECT_EQ(ch2["GammaTrans"].toInt(), 10);
    EXPECT_EQ(ch2["OverLapLeft"].toInt(), -899);
    EXPECT_EQ(ch2["UniOffset"].toArray()[2].toInt(), 13 * 2 + 1 - 512);
    const QJsonObject warp = ch2["warp"].toObject();
    EXPECT_EQ(warp["OutputWidth"].toInt(), 1856);
    EXPECT_EQ(warp["GridMode"].toInt(), 3);
    // Column by column: entry 17 is column 1, row 0.
    EXPECT_EQ(warp["GridOffset"].toArray()[17].toArray(), (QJsonArray{101, -2}));
    EXPECT_EQ(warp["CornerOffset"].toArray()[3].toArray(), (QJsonArray{31, -61}));
}

struct RefusedCase {
    const char* what;
    std::function<QByteArray()> make;
    int channel; // -1: the file as a whole
    std::string field;
};

TEST(ProjectFile, RefusesEveryBadFieldNamingItAndItsChannel)
{
    const RefusedCase cases[] = {
        {"not JSON", [] { return QByteArray("VUZUVE\x01\x01"); }, -1, ""},
        {"another format", [] { return WithRootValue("format", "something-else"); }, -1, "format"},
        {"newer version", [] { return WithRootValue("version", 2); }, -1, "version"},
        {"no version", [] { return WithRootValue("version", QJsonValue::Undefined); }, -1,
         "version"},
        {"version 0", [] { return WithRootValue("version", 0); }, -1, "version"},
        {"three channels",
         [] {
             return WithRootValue("channels", QJsonArray{1, 2, 3});
         },
         -1, "channels"},
        {"edge width inside the off range", [] { return WithChannelValue(1, "EdgeLeft", 30); }, 1,
         "EdgeLeft"},
        {"edge width too large", [] { return WithChannelValue(2, "EdgeRight", 801); }, 2,
         "EdgeRight"},
        {"shift negative", [] { return WithChannelValue(0, "EdgeTopShift", -1); }, 0,
         "EdgeTopShift"},
        {"corner below -300", [] { return WithChannelValue(3, "CornerBR", -301); }, 3, "CornerBR"},
        {"gamma below 0.9", [] { return WithChannelValue(0, "GammaTrans", 8); }, 0, "GammaTrans"},
        {"bias above 2.5", [] { return WithChannelValue(1, "Bias", 26); }, 1, "Bias"},
        {"offset above 100", [] { return WithChannelValue(2, "NonTransOffsetG", 101); }, 2,
         "NonTransOffsetG"},
        {"colour gain missing",
         [] { return WithChannelValue(3, "ColorGainG", QJsonValue::Undefined); }, 3, "ColorGainG"},
        {"colour offset as text", [] { return WithChannelValue(0, "ColorOffsetB", "50"); }, 0,
         "ColorOffsetB"},
        {"fractional zoom", [] { return WithChannelValue(1, "VZoom", 2.5); }, 1, "VZoom"},
        {"zoom above 14", [] { return WithChannelValue(1, "HZoom", 15); }, 1, "HZoom"},
        {"overlap above 900", [] { return WithChannelValue(0, "OverLapTop", 901); }, 0,
         "OverLapTop"},
        {"enable flag 2", [] { return WithChannelValue(2, "UniEnable", 2); }, 2, "UniEnable"},
        {"gain entry above 16383",
         [] { return WithChannelValue(1, "UniGain", OneChanged(680, 8191, 5, 16384)); }, 1,
         "UniGain[5]"},
        {"offset entry below -512",
         [] { return WithChannelValue(3, "UniOffset", OneChanged(680, 0, 679, -513)); }, 3,
         "UniOffset[679]"},
        {"gain table short", [] { return WithChannelValue(0, "UniGain", Entries(679, 8191)); }, 0,
         "UniGain"},
        {"grid mode 7", [] { return WithWarpValue(2, "GridMode", 7); }, 2, "warp.GridMode"},
        {"width no box reports", [] { return WithWarpValue(0, "OutputWidth", 65536); }, 0,
         "warp.OutputWidth"},
        {"negative height", [] { return WithWarpValue(3, "OutputHeight", -1); }, 3,
         "warp.OutputHeight"},
        {"grid point without dy",
         [] { return WithWarpValue(1, "GridOffset", GridWith(288, QJsonArray{4})); }, 1,
         "warp.GridOffset[288]"},
        {"grid offset beyond 32 bits",
         [] {
             return WithWarpValue(1, "GridOffset", GridWith(3, QJsonArray{4294967296.0, 0}));
         },
         1, "warp.GridOffset[3].dx"},
        {"two corners", [] { return WithWarpValue(0, "CornerOffset", QJsonArray{}); }, 0,
         "warp.CornerOffset"},
    };
    for (const RefusedCase& c : cases) {
        const ProjectReadResult read = DecodeProject(c.make());
        ASSERT_FALSE(read.project) << c.what;
        EXPECT_EQ(read.error.channel, c.channel) << c.what;
        EXPECT_EQ(read.error.field, c.field) << c.what;
        const std::string message = read.error.message();
        if (!c.field.empty()) {
            EXPECT_NE(message.find("\"" + c.field + "\""), std::string::npos) << message;
        }
        if (c.channel >= 0) {
            EXPECT_EQ(message.rfind("CH " + std::to_string(c.channel + 1) + ": ", 0), 0u)
                << message;
        }
    }
}

TEST(ProjectFile, AcceptsTheEdgeOfEveryRange)
{
    struct Accepted {
        int channel;
        const char* key;
        int value;
    };
    // 0 and 50 are both widths a side can have. A pan beyond its zoom is what
    // the window holds before the first zoom change (channel 3 zooms by 11).
    for (const Accepted& a :
         {Accepted{0, "EdgeLeft", 0}, Accepted{0, "EdgeLeft", 50}, Accepted{3, "HPan", 14},
          Accepted{0, "CornerTL", -300}, Accepted{2, "OverLapRight", 900}}) {
        const ProjectReadResult read = DecodeProject(WithChannelValue(a.channel, a.key, a.value));
        EXPECT_TRUE(read.project) << a.key << " " << a.value << ": " << read.error.message();
    }
}
