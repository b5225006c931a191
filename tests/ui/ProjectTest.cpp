// Project files from the right-hand panel: Save Setting and Load Setting take
// a .zevir2 beside the .pxw, loading refreshes every page and sends every
// value to the linked box.
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "WindowHarness.h"
#include "app/CloseGuard.h"
#include "app/RightPanel.h"
#include "app/RightPanelController.h"
#include "model/ChannelDefaults.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/videowall/VideoWallPage.h"

using namespace zevir;
using namespace zevir::test;

class TestProject : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowHarness> h;
    ToolState& state() { return h->tool->state(); }
    void Choose(const QString& path)
    {
        h->form->panelController->setFileChooser([path](bool) { return path; });
    }

  private slots:
    void init()
    {
        h = std::make_unique<WindowHarness>();
        QVERIFY(h->Show());
        QVERIFY(h->Connect());
    }

    void cleanup() { h.reset(); }

    void projectSavedAndLoadedFromThePanelShowsAndSendsEveryValue()
    {
        ChannelState& c = state().channels[0];
        c.EdgeLeft = 120;
        c.GammaTrans = 26;
        c.HZoom = 3;
        c.HPan = 2;
        c.OverLapTop = -40;
        const QString path = h->dir.filePath("rig.zevir2");
        Choose(path);
        h->form->Panel->TntButton1->click();
        QVERIFY(QFile::exists(path));

        InitData(state(), 0);
        h->form->UpdataChannelData();
        QCOMPARE(h->form->TabVideoWall->STHPanVal->text(), QStringLiteral("1"));
        h->box->ClearReceived();

        h->form->Panel->TntButton2->click();
        QVERIFY(h->WaitIdle());
        EdgeBlend1Page& b1 = *h->form->TabEdgeBlend1;
        VideoWallPage& wall = *h->form->TabVideoWall;
        QCOMPARE(b1.STEdgeLeftVal->text(), QStringLiteral("120"));
        QCOMPARE(b1.STGammaTransVal->text(), QStringLiteral("2.6"));
        QCOMPARE(wall.SBHZoom->value(), 3);
        // The zoom moved in the refresh; the project's pan is kept all the same.
        QCOMPARE(wall.SBHPan->value(), 2);
        QCOMPARE(wall.STHPanVal->text(), QStringLiteral("3"));
        QCOMPARE(state().channels[0].HPan, 2);

        for (const char* line :
             {"S00LEB+120", "S00EBG+2.6", "S00HZM+003", "S00HPN+002", "S00OTE-040", "S00EGR+050"}) {
            const auto kept = h->box->LastText(0, std::string(line).substr(3, 3));
            QVERIFY2(kept.has_value(), line);
            QCOMPARE(QString::fromStdString(kept->text), QString::fromLatin1(line));
        }
    }

    void closingDuringAPushAsksAndFinishWaitsForEveryChannel()
    {
        for (int ch = 0; ch < 4; ++ch)
            state().channels[static_cast<std::size_t>(ch)].EdgeLeft = 100 + ch;
        const QString path = h->dir.filePath("rig.zevir2");
        Choose(path);
        h->form->Panel->TntButton1->click();
        for (int ch = 0; ch < 4; ++ch)
            InitData(state(), ch);
        h->form->Panel->TntButton2->click();
        QVERIFY(h->tool->projectPush().Running());

        QVERIFY(!h->form->close());
        QVERIFY(h->tool->state().connected());
        QMessageBox* question = h->form->Closing->Question;
        QVERIFY(question);
        // A dialog of the window's, as a handler waiting in a file dialog has open.
        QDialog fileDialog(h->form.get());
        fileDialog.setModal(true);
        fileDialog.show();
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("BtnFinish")),
                          Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return !h->tool->projectPush().Running(); }, 60000));
        QTest::qWait(200);
        QVERIFY2(h->form->isVisible(), "the window stays while its dialog is open");
        fileDialog.reject();
        QVERIFY(PumpUntil([&] { return !h->form->isVisible(); }, 60000));
        QVERIFY(!h->tool->state().connected());
        // Every channel got its lines before the link went down.
        for (int ch = 0; ch < 4; ++ch) {
            const auto kept = h->box->LastText(ch, "LEB");
            QVERIFY(kept.has_value());
            QCOMPARE(QString::fromStdString(kept->text), QStringLiteral("S00LEB+%1").arg(100 + ch));
        }
    }

    void settingFilePathStaysTheWarpFile()
    {
        const QString path = h->dir.filePath("warp.pxw");
        Choose(path);
        h->form->Panel->TntButton1->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), qint64(9440));
        QCOMPARE(file.read(6), QByteArray("VUZUVE"));
    }
};

QTEST_MAIN(TestProject)
#include "ProjectTest.moc"
