// The output preview window in the real window offscreen: opened from the
// panel and F2, says so when a channel has no resolution, follows changes,
// picks and drags points with the mouse, keeps its picture when an image is
// broken, shows four channels in the 2x2 view and remembers its geometry.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "WindowHarness.h"
#include "app/RightPanel.h"
#include "ui/preview/PreviewWidget.h"
#include "ui/preview/PreviewWindow.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

using namespace zevir;
using zevir::test::PumpUntil;
using zevir::test::WindowHarness;

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A 1920x1080 channel 0 without a box, in the given grid mode.
void Resolve(Tool& tool, int mode)
{
    SetGridMode(tool.state(), GridMode::Grid2x2);
    SetOutputResolution(tool.state(), 1920, 1080);
    tool.warpEditor().SelectMode(GridModeFrom(mode));
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensFromThePanelAndF2()
    {
        WindowHarness w;
        QVERIFY(w.Show());
        QVERIFY(!w.form->Preview);
        w.form->Panel->BtnPreview->click();
        QVERIFY(w.form->Preview && w.form->Preview->isVisible());
        w.form->Preview->close();
        QVERIFY(!w.form->Preview->isVisible());
        w.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QTest::keyClick(w.form.get(), Qt::Key_F2);
        QVERIFY(w.form->Preview->isVisible());
    }

    void channelWithoutResolutionSaysSoThenDraws()
    {
        WindowHarness w;
        QVERIFY(w.Show());
        w.form->ShowPreview();
        PreviewWidget* view = w.form->Preview->View;
        QCOMPARE(view->cellCount(), 1);
        QVERIFY(view->cell(0).picture.isNull());
        QVERIFY(view->cell(0).message.contains(QStringLiteral("No output resolution")));

        Resolve(*w.tool, 3);
        QVERIFY(PumpUntil([&] { return !view->cell(0).picture.isNull(); }));
        QCOMPARE(view->cell(0).picture.size(), QSize(1920, 1080));
    }

    void clickSelectsAndDragMovesThePoint()
    {
        WindowHarness w;
        QVERIFY(w.Show());
        Resolve(*w.tool, 3); // 5x5
        w.form->ShowPreview();
        PreviewWidget* view = w.form->Preview->View;
        QVERIFY(PumpUntil([&] { return !view->cell(0).picture.isNull(); }));
        ChannelState& ch = w.tool->state().current();

        const QTransform t = view->CellTransform(0);
        const QPointF point = t.map(QPointF(ch.ControlGrid[8][4].x, ch.ControlGrid[8][4].y));
        SendMouse(view, QEvent::MouseButtonPress, point + QPointF(3, -2), Qt::LeftButton,
                  Qt::LeftButton);
        QCOMPARE(ch.CursorCol, 8);
        QCOMPARE(ch.CursorRow, 4);

        // Three steps of a drag 40 output pixels right and 20 down.
        for (int step = 1; step <= 3; ++step)
            SendMouse(view, QEvent::MouseMove,
                      t.map(QPointF(960 + 40 * step / 3.0, 270 + 20 * step / 3.0)), Qt::NoButton,
                      Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, t.map(QPointF(1000, 290)), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(ch.ControlGrid[8][4], (PointF{1000, 290}));
        QCOMPARE(ch.UndoPos, std::size_t(20)); // one record for the whole drag
        // The picture followed: the tables changed, and so did what is shown.
        QVERIFY(PumpUntil(
            [&] { return w.form->Preview->View->cell(0).frame.meshX == &w.tool->state().MeshX; }));
        w.tool->warpEditor().Pop_Undo_Data();
        QCOMPARE(ch.ControlGrid[8][4], (PointF{960, 270}));
    }

    void brokenImageLeavesThePictureAndSaysWhy()
    {
        WindowHarness w;
        QVERIFY(w.Show());
        Resolve(*w.tool, 0);
        w.form->ShowPreview();
        PreviewWindow* preview = w.form->Preview;
        QVERIFY(PumpUntil([&] { return !preview->View->cell(0).picture.isNull(); }));
        const QImage before = preview->View->cell(0).picture;

        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF not a picture");
        file.close();
        preview->setImageChooser([broken] { return broken; });
        emit preview->PatternBox->activated(PreviewWindow::PatternImage);
        QVERIFY(!preview->Message->text().isEmpty());
        QCOMPARE(preview->PatternBox->currentIndex(), int(PreviewWindow::PatternGrid));
        preview->Refresh(true);
        QCOMPARE(preview->View->cell(0).picture, before);
    }

    void quadViewShowsAllFourChannels()
    {
        WindowHarness w;
        QVERIFY(w.Show());
        QVERIFY(w.Connect());
        w.form->ShowPreview();
        PreviewWindow* preview = w.form->Preview;
        preview->BtnQuad->click();
        QCOMPARE(preview->View->cellCount(), 4);
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(preview->View->cell(c).frame.channel, c);
            QVERIFY(!preview->View->cell(c).picture.isNull());
            QCOMPARE(preview->View->cell(c).editable, c == w.tool->state().CurrentChannel);
        }
    }

    void remembersItsGeometry()
    {
        QRect placed;
        {
            WindowHarness w;
            QVERIFY(w.Show());
            w.form->ShowPreview();
            w.form->Preview->resize(720, 480);
            QVERIFY(PumpUntil([&] { return w.form->Preview->size() == QSize(720, 480); }));
            placed = w.form->Preview->geometry();
            w.form->Preview->close();
        }
        WindowHarness w;
        QVERIFY(w.Show());
        w.form->ShowPreview();
        QCOMPARE(w.form->Preview->size(), placed.size());
    }
};

QTEST_MAIN(TestPreview)
#include "PreviewTest.moc"
