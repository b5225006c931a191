// MPCDI files of four full-size channels are read, fitted and written off
// the window's thread: the window's timers keep firing meanwhile, the tool
// and the box stay as they were until the import is accepted at its end,
// Cancel and closing the window drop the work, and a second file action
// while one runs is refused.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>

#include "MpcdiFixtures.h"
#include "WindowHarness.h"
#include "app/RightPanel.h"
#include "app/RightPanelController.h"
#include "app/StatusLine.h"
#include "persistence/MpcdiImport.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "widgets/BackgroundTask.h"

using namespace zevir;
using namespace zevir::test;
using namespace zevir::testing;

namespace {

constexpr int W = 1920, H = 1080;
// Region k goes to CH k+1: its picture moved Shifts[k] pixels left, its
// alpha map ramping over Ramps[k] columns at the right edge.
constexpr std::array<int, 4> Shifts = {8, 16, 24, 32};
constexpr std::array<int, 4> Ramps = {100, 200, 300, 400};
const std::vector<std::string> Regions = {"A", "B", "C", "D"};

std::vector<std::uint8_t> FourRegionArchive()
{
    std::string xml = MpcdiXml(Regions, W, H);
    std::vector<ZipMember> members;
    for (std::size_t k = 0; k < Regions.size(); ++k) {
        const std::string& id = Regions[k];
        const std::string warp = "<path>" + id + ".pfm</path></geometryWarpFile>";
        xml.replace(xml.find(warp), warp.size(),
                    warp + "<alphaMap><path>" + id +
                        "_alpha.png</path><componentDepth>1</componentDepth>"
                        "<bitDepth>16</bitDepth></alphaMap>");
        members.push_back({id + ".pfm", ShiftedPfm(W, H, Shifts[k])});
        members.push_back({id + "_alpha.png", RightRampPng(W, H, Ramps[k])});
    }
    members.insert(members.begin(), {"mpcdi.xml", Text(xml)});
    return Zip(members);
}

// What the import changes, on the tool and on the box.
struct Snapshot {
    std::array<Grid<Offset>, ChannelCount> offsets;
    std::array<std::int32_t, ChannelCount> modes{};
    std::array<std::int32_t, ChannelCount> edgeRight{};
    std::array<int, ChannelCount> commits{};
    bool operator==(const Snapshot&) const = default;
};

} // namespace

class TestMpcdiWork : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowHarness> h;
    std::vector<std::uint8_t> archive;
    QStringList summaries;
    int chooserCalls = 0;
    ToolState& state() { return h->tool->state(); }
    BackgroundTask& work() { return *h->form->panelController->fileWork(); }

    Snapshot Take()
    {
        Snapshot s;
        for (std::size_t ch = 0; ch < ChannelCount; ++ch) {
            s.offsets[ch] = state().channels[ch].GridOffset;
            s.modes[ch] = state().channels[ch].GridMode;
            s.edgeRight[ch] = state().channels[ch].EdgeRight;
            s.commits[ch] = h->box->CommitCount(static_cast<int>(ch));
        }
        return s;
    }

    QString WriteArchive()
    {
        const QString path = h->dir.filePath("rig.mpcdi");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(archive.data()), static_cast<qint64>(archive.size()));
        return path;
    }

    void Answer(const QString& path, bool accept)
    {
        h->form->panelController->setFileChooser([this, path](bool) {
            ++chooserCalls;
            return path;
        });
        h->form->panelController->setConfirmer([this, accept](const QString& summary) {
            summaries << summary;
            return accept;
        });
    }

    // Starts an import or an export of four full-size channels.
    void Begin(bool importing)
    {
        if (importing) {
            Answer(WriteArchive(), false);
            h->form->Panel->TntButton2->click();
        } else {
            Answer(h->dir.filePath("out.mpcdi"), false);
            h->form->Panel->TntButton1->click();
        }
    }

  private slots:
    void initTestCase() { archive = FourRegionArchive(); }

    void init()
    {
        h = std::make_unique<WindowHarness>();
        summaries.clear();
        chooserCalls = 0;
        QVERIFY(h->Show());
        QVERIFY(h->Connect());
        QVERIFY(h->WaitIdle());
    }

    void cleanup() { h.reset(); }

    // The window's timer ticks while the four regions are read and fitted;
    // nothing changes until the end, then all four channels at once.
    void importKeepsTheWindowTurningAndAppliesAtTheEnd()
    {
        const Snapshot before = Take();
        int ticks = 0, ticksChanged = 0, ticksAtQuestion = -1;
        bool unchangedAtQuestion = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            if (ticksAtQuestion < 0 && !(Take() == before))
                ++ticksChanged;
        });
        timer.start(20);
        Answer(WriteArchive(), true);
        h->form->panelController->setConfirmer([&](const QString& summary) {
            summaries << summary;
            ticksAtQuestion = ticks;
            unchangedAtQuestion = Take() == before;
            return true;
        });
        h->form->Panel->TntButton2->click();
        QVERIFY(PumpUntil([&] { return !summaries.isEmpty(); }));
        timer.stop();
        QVERIFY(h->WaitIdle());

        QVERIFY2(ticksAtQuestion >= 3, qPrintable(QString::number(ticksAtQuestion)));
        QCOMPARE(ticksChanged, 0);
        QVERIFY(unchangedAtQuestion);
        QCOMPARE(summaries.size(), 1);
        for (std::size_t ch = 0; ch < ChannelCount; ++ch) {
            const ChannelState& c = state().channels[ch];
            QCOMPARE(c.GridMode, 6);
            // The middle grid point sits left of its lattice point by the shift.
            QCOMPARE(c.GridOffset[8][8].dx, -Shifts[ch]);
            QCOMPARE(c.GridOffset[8][8].dy, 0);
            QCOMPARE(c.EdgeRight, Ramps[ch]);
            QVERIFY(h->box->CommitCount(static_cast<int>(ch)) > before.commits[ch]);
        }
        // CH 4 on the box shows its picture 32 pixels further right: output x
        // 960 shows picture x 992.
        QCOMPARE(DecodeMeshWord(h->box->MeshX(3).at(60, 34)), 992 * 16);
    }

    // The timer ticks while four full-size channels are written, and the
    // file holds them all.
    void exportKeepsTheWindowTurning()
    {
        const QString path = h->dir.filePath("out.mpcdi");
        int ticksBeforeFile = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            if (!QFile::exists(path))
                ++ticksBeforeFile;
        });
        timer.start(20);
        h->form->panelController->setFileChooser([path](bool) { return path; });
        h->form->Panel->TntButton1->click();
        QVERIFY(PumpUntil([&] { return QFile::exists(path); }));
        timer.stop();

        QVERIFY2(ticksBeforeFile >= 3, qPrintable(QString::number(ticksBeforeFile)));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        std::string error;
        const auto content = ReadMpcdi({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())},
                                       {}, error);
        QVERIFY2(content, error.c_str());
        QCOMPARE(content->regions.size(), std::size_t(4));
        for (std::size_t k = 0; k < 4; ++k) {
            QCOMPARE(content->regions[k].region.id, "CH" + std::to_string(k + 1));
            QCOMPARE(content->regions[k].region.width, W);
            QCOMPARE(content->regions[k].region.height, H);
            QVERIFY(content->regions[k].zones.has_value());
        }
    }

    // Every step reaches the window in order: the file, four regions decoded,
    // four fitted.
    void importTellsItsStepsInOrder()
    {
        QSignalSpy progress(&work(), &BackgroundTask::progress);
        Begin(true);
        QVERIFY(PumpUntil([&] { return !summaries.isEmpty(); }));
        QList<QPair<int, int>> seen;
        for (const QList<QVariant>& step : progress)
            seen << qMakePair(step[0].toInt(), step[1].toInt());
        const QList<QPair<int, int>> expected = {{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9},
                                                 {6, 9}, {7, 9}, {8, 9}, {9, 9}};
        QCOMPARE(seen, expected);
        QCOMPARE(h->form->Status->ActivityText().mid(10),
                 QStringLiteral("Reading \"rig.mpcdi\": 4 channel(s) fitted"));
    }

    // The operator goes on working while the file is read: what they change
    // that the file does not bring stays when the import is applied.
    void aChangeMadeWhileReadingIsKept()
    {
        QScrollBar* gain = h->form->TabEdgeBlend1->SCGammaGain;
        const int moved = gain->value() + 7;
        bool changed = false;
        connect(&work(), &BackgroundTask::progress, gain, [&] {
            if (!changed)
                gain->setValue(moved);
            changed = true;
        });
        Answer(WriteArchive(), true);
        h->form->Panel->TntButton2->click();
        QVERIFY(PumpUntil([&] { return !work().Running(); }));
        QVERIFY(h->WaitIdle());
        QVERIFY(changed);
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(state().channels[0].GridOffset[8][8].dx, -Shifts[0]);
        QCOMPARE(state().channels[0].GammaGain, moved);
        QCOMPARE(gain->value(), moved);
    }

    void cancelLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<bool>("importing");
        QTest::newRow("import") << true;
        QTest::newRow("export") << false;
    }

    void cancelLeavesEverythingAsItWas()
    {
        QFETCH(bool, importing);
        const Snapshot before = Take();
        // An earlier file of the name the export is given.
        const QString earlier = h->dir.filePath("out.mpcdi");
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        work().setSlowAfter(0);
        QToolButton* cancel = h->form->Status->CancelButton;
        // The operator presses Cancel as soon as it shows.
        connect(&work(), &BackgroundTask::slow, cancel, [cancel] {
            QVERIFY(cancel->isVisible());
            cancel->click();
        });
        Begin(importing);
        QVERIFY(work().Running());
        QVERIFY(PumpUntil([&] { return !work().Running(); }));
        QVERIFY(h->WaitIdle());

        QVERIFY(summaries.isEmpty());
        QVERIFY(Take() == before);
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        QVERIFY(!cancel->isVisible());
        QCOMPARE(h->form->Status->ActivityLabel->property("kind").toString(),
                 QStringLiteral("Aborted"));
        QVERIFY(h->form->Status->ActivityText().endsWith(": cancelled, nothing changed"));
    }

    void aSecondFileActionWhileOneRunsIsRefused_data()
    {
        QTest::addColumn<bool>("importing");
        QTest::addColumn<bool>("secondIsLoad");
        QTest::newRow("load during import") << true << true;
        QTest::newRow("save during import") << true << false;
        QTest::newRow("load during export") << false << true;
        QTest::newRow("save during export") << false << false;
    }

    void aSecondFileActionWhileOneRunsIsRefused()
    {
        QFETCH(bool, importing);
        QFETCH(bool, secondIsLoad);
        Begin(importing);
        QVERIFY(work().Running());
        (secondIsLoad ? h->form->Panel->TntButton2 : h->form->Panel->TntButton1)->click();
        // Refused before a file is asked for, and said on the status line.
        QCOMPARE(chooserCalls, 1);
        const QString busy =
            importing ? QStringLiteral("Not started: \"rig.mpcdi\" is still being read")
                      : QStringLiteral("Not started: \"out.mpcdi\" is still being written");
        QVERIFY2(h->form->Status->ActivityText().endsWith(busy),
                 qPrintable(h->form->Status->ActivityText()));
        QCOMPARE(h->form->Status->ActivityLabel->property("kind").toString(),
                 QStringLiteral("Failed"));
        // The first goes on to its end; nothing of the second follows.
        QVERIFY(work().Running());
        QVERIFY(PumpUntil([&] { return !work().Running(); }));
        QCOMPARE(summaries.size(), importing ? 1 : 0);
        QCOMPARE(chooserCalls, 1);
    }

    void closingTheWindowDropsTheImport_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }

    void closingTheWindowDropsTheImport()
    {
        QFETCH(bool, destroy);
        const Snapshot before = Take();
        Begin(true);
        QVERIFY(work().Running());
        if (destroy) {
            h->form.reset();
        } else {
            h->form->close();
            // The worker has ended by the time the window is closed.
            QVERIFY(!work().Running());
        }
        // Whatever the worker had was dropped: it never reaches the question.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(summaries.isEmpty());
        if (!destroy)
            QVERIFY(Take() == before);
    }
};

QTEST_MAIN(TestMpcdiWork)
#include "MpcdiWorkTest.moc"
