// MPCDI files from the right-hand panel: Load Setting shows what the file
// brings and changes nothing until the operator accepts; accepting loads and
// uploads the fitted warp. Save Setting writes the channels as an archive.
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "MpcdiFixtures.h"
#include "WindowHarness.h"
#include "app/RightPanel.h"
#include "app/RightPanelController.h"
#include "ui/warp/WarpAdjustPage.h"
#include "widgets/BackgroundTask.h"
#include "widgets/TBitBtnEZ.h"
#include <QButtonGroup>

using namespace zevir;
using namespace zevir::test;
using namespace zevir::testing;

class TestMpcdiLoad : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowHarness> h;
    QStringList summaries;
    ToolState& state() { return h->tool->state(); }

    // The picture moved 8 pixels to the left on CH 1: output x shows input x + 8.
    QString WriteShifted()
    {
        const auto warp = PfmBytes(121, 69, [](int i, int j) {
            return std::pair<float, float>((16.0f * i + 8.0f) / 1920.0f, 16.0f * j / 1080.0f);
        });
        const auto zip =
            Zip({{"mpcdi.xml", Text(MpcdiXml({"left"}, 1920, 1080))}, {"left.pfm", warp}});
        const QString path = h->dir.filePath("rig.mpcdi");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(zip.data()), static_cast<qint64>(zip.size()));
        return path;
    }

    // The file is read or written off the window's thread; then the box answers.
    bool WaitFileWork()
    {
        return PumpUntil([this] { return !h->form->panelController->fileWork()->Running(); }) &&
               h->WaitIdle();
    }

    void Answer(const QString& path, bool accept)
    {
        h->form->panelController->setFileChooser([path](bool) { return path; });
        h->form->panelController->setConfirmer([this, accept](const QString& summary) {
            summaries << summary;
            return accept;
        });
    }

  private slots:
    void init()
    {
        h = std::make_unique<WindowHarness>();
        summaries.clear();
        QVERIFY(h->Show());
        QVERIFY(h->Connect());
        QVERIFY(h->WaitIdle());
    }

    void cleanup() { h.reset(); }

    void cancelLeavesEverythingAsItWas()
    {
        const ChannelState before = state().channels[0];
        const int commits = h->box->CommitCount(0);
        Answer(WriteShifted(), false);
        h->form->Panel->TntButton2->click();
        QVERIFY(WaitFileWork());
        QCOMPARE(summaries.size(), 1);
        QVERIFY2(summaries[0].startsWith("CH 1 from region \"left\" (1920x1080, 17x17): rms "),
                 qPrintable(summaries[0]));
        QCOMPARE(state().channels[0].GridOffset, before.GridOffset);
        QCOMPARE(state().channels[0].GridMode, before.GridMode);
        QCOMPARE(h->box->CommitCount(0), commits);
    }

    void acceptingLoadsAndUploadsTheFittedWarp()
    {
        const int commits = h->box->CommitCount(0);
        Answer(WriteShifted(), true);
        h->form->Panel->TntButton2->click();
        QVERIFY(WaitFileWork());
        QCOMPARE(summaries.size(), 1);
        const ChannelState& c = state().channels[0];
        QCOMPARE(c.GridMode, 6);
        // The grid point at the middle now sits 8 pixels left of its lattice point.
        QCOMPARE(c.GridOffset[8][8].dx, -8);
        QCOMPARE(c.GridOffset[8][8].dy, 0);
        QVERIFY(h->box->CommitCount(0) > commits);
        // The box holds the shifted picture: output x 960 shows input x 968.
        QCOMPARE(DecodeMeshWord(h->box->MeshX(0).at(60, 34)), 968 * 16);
    }

    void undoTakesTheImportedWarpBackOnItsChannel()
    {
        // CH 1 in 9x9 with a point of its own, as the operator left it.
        WarpAdjustPage& page = *h->form->TabWarpAdjust;
        page.GridModeButtons->button(5)->click();
        page.BtnCursorRight->click();
        page.BtnGridDown->click();
        QVERIFY(h->WaitIdle());
        const auto boxX = h->box->MeshX(0).words, boxY = h->box->MeshY(0).words;
        const Grid<Offset> offsets = state().channels[0].GridOffset;
        QCOMPARE(offsets[2][0].dy, 8);

        Answer(WriteShifted(), true);
        h->form->Panel->TntButton2->click();
        QVERIFY(WaitFileWork());
        QCOMPARE(state().channels[0].GridMode, 6);
        QVERIFY(h->box->MeshX(0).words != boxX);
        // The file brings no warp for CH 2: its store stays empty.
        QCOMPARE(state().channels[1].UndoPos, size_t(0));

        // One undo: the box holds CH 1's tables from before the import, the
        // tool its mode and points, and the mode button shows 9x9 again.
        page.BtnUndo->click();
        QVERIFY(h->WaitIdle());
        QCOMPARE(state().channels[0].GridMode, 5);
        QVERIFY(page.GridModeButtons->button(5)->isChecked());
        QCOMPARE(state().channels[0].GridOffset, offsets);
        QVERIFY(h->box->MeshX(0).words == boxX);
        QVERIFY(h->box->MeshY(0).words == boxY);
        // The next undo is the operator's point move.
        page.BtnUndo->click();
        QVERIFY(h->WaitIdle());
        QCOMPARE(state().channels[0].GridOffset[2][0].dy, 0);
    }

    void saveSettingWritesAnArchive()
    {
        const QString path = h->dir.filePath("out.mpcdi");
        h->form->panelController->setFileChooser([path](bool) { return path; });
        h->form->Panel->TntButton1->click();
        QVERIFY(WaitFileWork());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(4) == QByteArray("PK\x03\x04", 4));
    }
};

QTEST_MAIN(TestMpcdiLoad)
#include "MpcdiLoadTest.moc"
