// The Warp Adjust page and the right-hand panel in the real window against
// the box simulator: every grid mode uploads a moved point completely, undo
// and reset work, Save to Box ends with its message, the register page reads
// and writes registers, and setting files save and load from the panel.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "EventPump.h"
#include "app/RightPanel.h"
#include "app/RightPanelController.h"
#include "widgets/TBitBtnEZ.h"
#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "tool/Tool.h"
#include "ui/service/RegisterPage.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "warp/GridModes.h"
#include "ui/warp/WarpAdjustPage.h"

using namespace zevir;
using zevir::test::PumpUntil;

namespace {

// Counts whole lines that equal the given text, so a longer line that merely contains it is not
// counted. The log keeps its earlier lines, so tests that repeat an action compare against a count
// taken beforehand.
int CountLines(QPlainTextEdit* log, const QString& line)
{
    return log->toPlainText().split('\n').count(line);
}

// Closes the next modal message box and remembers its text.
void AnswerNextMessage(QString* text)
{
    // Has to be armed before the action that opens the box: a modal box runs its own event loop,
    // and this timer fires inside it while the caller is still blocked.
    QTimer::singleShot(50, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text();
            // The text is copied first because accepting ends the modal loop and lets the blocked
            // caller go on.
            box->accept();
        } else {
            // No box yet, so try again in another 50 ms. The string behind the pointer must stay
            // alive until a box has been answered.
            AnswerNextMessage(text);
        }
    });
}

}  // namespace

// Qt Test runs init() before each test slot and cleanup() after it, so no grid, log or box state
// carries over from one test to the next.
class TestWarpAdjust : public QObject {
    Q_OBJECT

    std::shared_ptr<BoxSimulator> box;
    std::unique_ptr<Tool> tool;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LanguageTables> languages;
    std::unique_ptr<TMainForm> form;

    WarpAdjustPage& page() { return *form->TabWarpAdjust; }
    ToolState& state() { return tool->state(); }

    // A failed QVERIFY returns from this helper only, not from its caller.
    void Connect()
    {
        form->Panel->LinkBtn->click();
        // The mask 0x0F has its lowest four bits set. Waiting for the reply queue to empty as well
        // keeps late connection replies out of the test that follows.
        QVERIFY(PumpUntil([&] { return state().ActiveChannelMask == 0x0F && box->QueuedReplies() == 0; }));
        QVERIFY(PumpUntil([&] { return CountLines(form->TntMemo1, "Ver :66051") == 1; }));
    }

private slots:
    void init()
    {
        box = std::make_shared<BoxSimulator>();
        tool = std::make_unique<Tool>(std::make_unique<SimulatorBackend>(box));
        // Replaced before the window connects, so that no command waits in real time between
        // reports.
        tool->context().pause = [](int) {};
        dir = std::make_unique<QTemporaryDir>();
        languages = std::make_unique<LanguageTables>(dir->path());
        form = std::make_unique<TMainForm>(*tool, *languages);
        form->show();
        Connect();
        // Drops the connection traffic, so that the tests count only the reports they cause
        // themselves.
        box->ClearReceived();
    }

    void cleanup()
    {
        // The window holds references to the tool and must go first. Without this, the next init()
        // would replace the tool while the old window still referred to it.
        form.reset();
        tool.reset();
    }

    void everyModeUploadsAMovedPointCompletely()
    {
        // All modes run in one window and one connection, so log lines from earlier passes remain
        // and the report count is cleared on each pass.
        for (int mode = 0; mode < GridModeCount; ++mode) {
            page().GridModeButtons->button(mode)->click();
            QCOMPARE(state().current().GridMode, mode);
            QVERIFY(page().GridModeButtons->button(mode)->isChecked());
            // Step onto an inner control point (in 2x2: the top-right corner).
            page().BtnCursorRight->click();
            // Mode 0 is the 2x2 grid, where one step right already reaches a corner; the other
            // modes also step down to leave the top edge.
            if (mode != 0)
                page().BtnCursorDown->click();
            // Taken before the click: if the log already holds two such lines, the wait below ends
            // at the third.
            const int before = CountLines(form->TntMemo1, "Write Done!");
            box->ClearReceived();
            page().BtnGridDown->click();
            QVERIFY2(PumpUntil([&] { return CountLines(form->TntMemo1, "Write Done!") == before + 1; }),
                     GridModeCaption(mode));
            // An exact count catches lost and repeated reports alike: 85 in mode 0 and 86 in every
            // other mode.
            QCOMPARE(box->ReceivedCount(), size_t(85 + (mode != 0 ? 1 : 0)));
            // The count alone would not show wrong contents, so the box's mesh words are compared
            // with the tool's.
            QVERIFY(box->MeshX(0).words == state().MeshX.words);
            QVERIFY(box->MeshY(0).words == state().MeshY.words);
        }
    }

    void undoRestoresAndUploadsResetEmptiesTheStore()
    {
        page().GridModeButtons->button(6)->click();
        page().BtnCursorRight->click();
        page().BtnGridRight->click();
        QVERIFY(PumpUntil([&] { return !state().waiting(); }));
        // The first index is the column: one step right from the start selects [1][0], and one
        // move takes its dx from 0 to 8.
        QCOMPARE(state().current().GridOffset[1][0].dx, 8);
        page().BtnUndo->click();
        // Checked without pumping events, because undo changes the stored offset within the click;
        // only the upload needs the wait that follows.
        QCOMPARE(state().current().GridOffset[1][0].dx, 0);
        QVERIFY(PumpUntil([&] { return !state().waiting(); }));
        QVERIFY(box->MeshX(0).words == state().MeshX.words);

        // Moves the point again, so that the reset has an offset and an undo entry to clear.
        page().BtnGridRight->click();
        QVERIFY(PumpUntil([&] { return !state().waiting(); }));
        box->ClearReceived();
        page().BtnReset->click();
        QCOMPARE(state().current().UndoPos, size_t(0));
        // Reset sends this single command and no mesh upload.
        QCOMPARE(box->ReceivedCodes(), std::vector<std::uint32_t>{proto::cmd::ResetBoxWarp});
        QCOMPARE(state().current().GridOffset[1][0].dx, 0);
    }

    void stepSliderAndPatternSelector()
    {
        page().TBAdjustStep->setValue(20);
        QCOMPARE(state().current().AdjustStep, 20);
        QCOMPARE(page().STAdjustValue->text(), QStringLiteral("20"));
        box->ClearReceived();
        // Changing the index from code emits currentIndexChanged but not activated, and only the
        // latter may reach the box.
        page().CBPatternSel->setCurrentIndex(3);
        QVERIFY2(box->ReceivedCount() == 0, "setting the item from code sends nothing");
        // The operator's pick (arrow keys on this page move points instead).
        page().CBPatternSel->setCurrentIndex(4);
        // Qt emits activated only for user interaction, so the test has to raise it by hand.
        emit page().CBPatternSel->activated(4);
        QCOMPARE(state().current().PatternIndex, 4);
        QCOMPARE(box->Register(0, 5, 0x52), 0x47);
    }

    void saveToBoxEndsWithItsMessage()
    {
        QString message;
        // Armed before the click, since the click may not return until the box is closed.
        AnswerNextMessage(&message);
        page().BtnSaveMap[9]->click();
        QVERIFY(PumpUntil([&] { return !message.isEmpty(); }));
        QCOMPARE(message, QStringLiteral("Data was saved!"));
        QVERIFY(box->Slot(9).has_value());
        QCOMPARE(box->TextValue(0, "WPM"), std::optional<int>(15));
    }

    void registerPageWritesOnEnterAndReadsBack()
    {
        form->ShowServicePage();
        form->PCMain->setCurrentIndex(TMainForm::PageRegisters);
        QTableWidget* grid = form->TntTabSheet2->RegGrid;
        grid->setFocus();
        // Row 2, column 3 is register 0x12: (2 - 1) * 16 + (3 - 1) = 18. Qt takes the row first,
        // whereas Cell(3, 2) below takes the column first.
        grid->setCurrentCell(2, 3);  // register 0x12
        QCOMPARE(form->TntTabSheet2->STAddr->text(), QStringLiteral("0x12"));
        QVERIFY(form->TntMemo1->toPlainText().endsWith("C:3 R:2"));
        box->ClearReceived();
        QTest::keyClick(grid, Qt::Key_A);  // opens the editor with "a"
        QVERIFY2(box->ReceivedCount() == 0, "typing alone writes nothing");
        // An item view creates its cell editor as a child of the viewport, which is why it is
        // looked up there.
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QStringLiteral("a"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter causes at least two reports, so waiting for the first alone could end too early to
        // see the cell refreshed as "0A".
        QVERIFY(PumpUntil([&] { return box->ReceivedCount() >= 2 && !state().waiting(); }));
        QCOMPARE(form->TntTabSheet2->Cell(3, 2), QStringLiteral("0A"));
        QCOMPARE(box->Register(0, box->SelectedBank(0), 0x12), 0x0A);

        form->TntTabSheet2->EdIntToHex->setText("-1");
        // The converter works on 64 bits: -1 in two's complement is sixteen F digits.
        QCOMPARE(form->TntTabSheet2->STIntToHex->text(), QStringLiteral("FFFFFFFFFFFFFFFF"));
    }

    void settingFileRoundTripFromThePanel()
    {
        page().GridModeButtons->button(3)->click();
        page().BtnCursorRight->click();
        page().BtnCursorDown->click();
        page().BtnGridLeft->click();
        QVERIFY(PumpUntil([&] { return !state().waiting(); }));
        // Kept as a copy, so that the reset below cannot change the values the loaded file is
        // compared with.
        const auto offsets = state().current().GridOffset;

        const QString path = dir->filePath("round.pxw");
        // The chooser ignores its flag and returns one path for both saving and loading.
        form->panelController->setFileChooser([&](bool) { return path; });
        form->Panel->TntButton1->click();
        QVERIFY(QFile::exists(path));
        page().BtnReset->click();
        // Shows that the offsets really were lost, so the match after loading can only come from
        // the file.
        QVERIFY(state().current().GridOffset != offsets);
        form->Panel->TntButton2->click();
        QVERIFY(state().current().GridOffset == offsets);
        QVERIFY(page().GridModeButtons->button(3)->isChecked());
        QVERIFY(PumpUntil([&] { return !state().waiting(); }));
        QVERIFY(box->MeshX(0).words == state().MeshX.words);

        form->panelController->setFileChooser([](bool) { return QString(); });
        // Loading the file uploaded a mesh; without clearing, those reports would be counted
        // against the cancelled load.
        box->ClearReceived();
        form->Panel->TntButton2->click();  // cancelled: nothing happens
        QCOMPARE(box->ReceivedCount(), size_t(0));
    }

    void profileButtonsSendTheSelectedProfile()
    {
        form->Panel->RBProfileIdx3->click();
        form->Panel->BtnSaveProfile->click();
        form->Panel->BtnLoadProfile->click();
        const auto frames = box->Received();
        // Exactly two frames also shows that picking the radio button sends nothing. A mismatch
        // returns here, before frames[1] is indexed.
        QCOMPARE(frames.size(), size_t(2));
        QCOMPARE(frames[0].code(), proto::cmd::SaveProfile);
        // The profile number is sent counting from zero, so button 3 gives 2.
        QCOMPARE(int(frames[0].bytes[10]), 2);
        QCOMPARE(frames[1].code(), proto::cmd::LoadProfile);
    }
};

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestWarpAdjust)
#include "WarpAdjustTest.moc"
