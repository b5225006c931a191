// The window as it comes up: pages, panel, log, captions, control ranges.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "widgets/FormBuilder.h"
#include "app/RightPanel.h"
#include "widgets/TBitBtnEZ.h"
#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "tool/Tool.h"
#include "ui/service/RegisterPage.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/MaskPage.h"
#include "ui/videowall/VideoWallPage.h"
#include "ui/warp/WarpAdjustPage.h"

using namespace zevir;

// Checks the main window as it stands right after construction, before any link is opened, and a
// few direct operations on it. QtTest calls init() before and cleanup() after each test, and for
// each data row too, so the tests share the members below but never each other's state. init()
// builds a simulator backend, the tool over it, the language tables over an empty directory and
// finally the form. Most tests then read widgets straight from the form without showing it; those
// that need key presses or closing show it first.
class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        auto backend = std::make_unique<SimulatorBackend>();
        // Taken before the backend is moved into the tool, since the local pointer is null
        // afterwards. The test keeps this handle to ask the simulator what it received.
        box = backend->box();
        tool = std::make_unique<Tool>(std::move(backend));
        // The directory is empty, so the window comes up with the built-in English strings.
        languages = std::make_unique<LanguageTables>(dir->path());
        form = std::make_unique<TMainForm>(*tool, *languages);
    }

    void cleanup()
    {
        // Reverse order of init(): the form goes before the languages and the tool it was built
        // on, and the directory goes last. Without these resets the next init() would replace the
        // directory and the tool while the old form still existed.
        form.reset();
        languages.reset();
        tool.reset();
        box.reset();
        dir.reset();
    }

    void windowFrame()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Zevir2 BETA 15"));
        // The client area of 672 x 410 with the status line along its bottom.
        QCOMPARE(form->size(), QSize(672, 410 + 22));
        // Equal limits mean the operator cannot resize the window.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->font().pixelSize(), 13);
        QCOMPARE(form->PCMain->geometry(), QRect(5, 2, 545, 403));
        // The log lies below the client area.
        QCOMPARE(form->TntMemo1->geometry().topLeft(), QPoint(8, 432));
        QVERIFY(form->TntMemo1->isReadOnly());
    }

    void pagesAfterStart()
    {
        QTabWidget* tabs = form->PCMain;
        QCOMPARE(tabs->count(), 7);
        const char* names[] = {"TabWarpAdjust", "TabVideoWall", "TabEdgeBlend1", "TabEdgeBlend2",
                               "TabUniformity", "Mask",         "TntTabSheet2"};
        // Same order as the names above. Hidden pages still count and keep their index, so count()
        // is 7 although three tabs show.
        const bool visible[] = {true, true, false, false, true, false, false};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), QString::fromLatin1(names[i]));
            QCOMPARE(tabs->isTabVisible(i), visible[i]);
        }
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(form->ActivePage(), 0);
        // These two pages are disabled as well as hidden.
        QVERIFY(!form->Mask->isEnabled());
        QVERIFY(!form->TntTabSheet2->isEnabled());

        form->SelectPage(TMainForm::PageUniformity);
        // The page index and the position among visible tabs differ. With pages 0, 1 and 4
        // showing, the uniformity page is third, so 2; once both blend pages show, nothing before
        // it is skipped and it is 4.
        QCOMPARE(form->VisibleTabIndex(), 2); // the blend pages are hidden
        form->EdgeBlendFuncEnable(true);
        QCOMPARE(form->VisibleTabIndex(), 4);
        // An index past the last page is ignored and the active page stays as it was.
        form->SelectPage(99);
        QCOMPARE(form->ActivePage(), int(TMainForm::PageUniformity));

        form->ShowServicePage();
        QVERIFY(tabs->isTabVisible(TMainForm::PageRegisters));
        QVERIFY(form->TntTabSheet2->isEnabled());
    }

    void stateAfterStart()
    {
        QCOMPARE(form->TntMemo1->toPlainText().split('\n'), QStringList({"TntMemo1", "Size:2312"}));
        QCOMPARE(tool->state().CurrentChannel, 0);
        // InitData ran for every channel.
        for (const ChannelState& ch : tool->state().channels) {
            // The same start value is expected as the position of TBAdjustStep in the slider table
            // below.
            QCOMPARE(ch.AdjustStep, 8);
            QCOMPARE(ch.UniAutoUpdate, 1);
        }
        QCOMPARE(form->TabWarpAdjust->ResInfo->text(), QStringLiteral("0x0"));
        QCOMPARE(form->TabVideoWall->STOutputRes->text(), QStringLiteral("0x0"));
        QCOMPARE(form->TabVideoWall->STInputRes->text(), QStringLiteral("0x0"));

        for (int ch = 0; ch < 4; ++ch) {
            QPushButton* button = form->Panel->ChannelButton(ch);
            QCOMPARE(button->text(), QStringLiteral("CH %1").arg(ch + 1));
            // The tag is the channel number from 0, while the caption counts from 1.
            QCOMPARE(form::Tag(button), ch);
            QVERIFY(!button->isEnabled());
            QVERIFY(!button->isChecked());
            QVERIFY(!form->ChannelButtonEnabled(ch));
        }
        QVERIFY(form->Panel->LinkBtn->isEnabled());
        QVERIFY(form->Panel->RBProfileIdx1->isChecked());

        CheckBoxState marker{form->TabEdgeBlend1->CBMarker};
        // isHidden() is used because the form has not been shown: isVisible() would be false for
        // every control and prove nothing.
        QVERIFY(marker.checked && !marker.enabled && marker.hidden);

        const RegisterPage* reg = form->TntTabSheet2;
        // Cell takes column first, then row. Row 0 and column 0 hold the headings, which are
        // hexadecimal and one less than the index: column 16 reads "0F" and row 11 reads "0A". The
        // corner stays blank.
        QCOMPARE(reg->Cell(0, 0), QString());
        QCOMPARE(reg->Cell(1, 0), QStringLiteral("00"));
        QCOMPARE(reg->Cell(16, 0), QStringLiteral("0F"));
        QCOMPARE(reg->Cell(0, 11), QStringLiteral("0A"));
        for (int row = 1; row <= 16; ++row)
            for (int col = 1; col <= 16; ++col)
                QCOMPARE(reg->Cell(col, row), QStringLiteral("00"));
        // The grid ends at column 16; reading beyond it gives an empty string.
        QCOMPARE(form->RegCell(17, 1), std::string());
        form->SetRegCell(-1, 3, "FF"); // ignored
        // RegCell and SetRegCell use the same coordinates as Cell, headings included, so the first
        // data cell is (1, 1).
        form->SetRegCell(3, 2, "5A");
        QCOMPARE(form->RegCell(3, 2), std::string("5A"));
    }

    void everyBoundControlShowsItsEnglishString()
    {
        // A set, because string 73 is bound to two buttons.
        QSet<int> bound;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // 0 marks a control that is not bound to any string.
            const int n = form::HelpContext(w);
            if (n == 0)
                continue;
            bound.insert(n);
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                text = g->title();
            else if (auto* c = qobject_cast<QComboBox*>(w))
                text = c->itemText(0);
            else
                text = form->PCMain->tabText(form->PCMain->indexOf(w));
            // A combo box is compared by its first item, which is the string its number names. Tab
            // pages match none of the casts and end in the last branch, where the text is read
            // from the tab.
            QCOMPARE(text, LanguageTables::BuiltInString(n));
        }
        // Every string has a control except "DisConnect" and the pattern items 8..14.
        for (int n = 1; n <= LanguageTables::StringCount; ++n) {
            // String 79 replaces 78 on the link button while connected, and 8 to 14 are reached
            // through the combo box bound to 7, so none of these is found as a number on a
            // control.
            const bool expected = n != 79 && (n < 8 || n > 14);
            // The comparison works both ways: a string that lost its control fails, and so does a
            // control bound to one of the excluded numbers.
            QVERIFY2(bound.contains(n) == expected, qPrintable(QString::number(n)));
        }
        QCOMPARE(form->TabUniformity->BtnResetUniformity->text(), QStringLiteral("Reset"));
        QStringList patterns;
        for (int i = 0; i < form->TabWarpAdjust->CBPatternSel->count(); ++i)
            patterns << form->TabWarpAdjust->CBPatternSel->itemText(i);
        QCOMPARE(patterns, QStringList({"Off", "White", "Red", "Green", "Blue", "Cyan", "Magenta",
                                        "Yellow"}));
        // Only the caption changes here; no connection is made.
        form->SetLinkCaption(true);
        QCOMPARE(form->Panel->LinkBtn->text(), QStringLiteral("DisConnect"));
        form->SetLinkCaption(false);
        QCOMPARE(form->Panel->LinkBtn->text(), QStringLiteral("Connect"));
    }

    void sliderRangesAndPositions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("pageStep");
        struct Row {
            // Serves as the object name to look up and as the name of the data row in the test
            // output.
            const char* name;
            int min, max, position, page;
        };
        // Positions after start-up: the view shows channel 0's defaults, so
        // an edge width of 0 stands at the slider's minimum 49 and the
        // non-transition offsets at 0.
        const Row rows[] = {
            {"TBAdjustStep", 1, 64, 8, 4},
            {"SBEdgeLeft", 49, 800, 49, 1},
            {"SBEdgeBottom", 49, 800, 49, 1},
            {"SBEdgeTopShift", 0, 500, 0, 1},
            {"SBCornerBR", -300, 300, 0, 1},
            {"SCGammaTrans", 9, 30, 22, 1},
            {"SCGammaGain", 0, 100, 50, 1},
            {"SCBias", 9, 25, 22, 1},
            {"SBNonTransOffsetG", 0, 100, 0, 1},
            {"SBTransOffsetB", 0, 100, 0, 1},
            {"SCColorGainR", 0, 100, 50, 1},
            {"SCColorOffsetB", 0, 100, 50, 1},
            {"UniGainValue", 0, 16383, 8191, 450},
            {"UniOffsetValue", -512, 511, 0, 10},
            {"SBHZoom", 0, 14, 0, 1},
            {"SBVPan", 0, 14, 0, 1},
            {"SBOverLapTop", -900, 900, 0, 1},
            {"SBMSKUD", -300, 300, 0, 1},
        };
        for (const Row& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.min << r.max << r.position
                                  << r.page;
    }

    void sliderRangesAndPositions()
    {
        QFETCH(QString, name);
        // QAbstractSlider is the common base of QSlider and QScrollBar, so one lookup finds both
        // kinds.
        auto* slider = form->findChild<QAbstractSlider*>(name);
        QVERIFY(slider);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        // QTEST compares with the named column of the current data row.
        QTEST(slider->minimum(), "min");
        QTEST(slider->maximum(), "max");
        QTEST(slider->value(), "position");
        QTEST(slider->pageStep(), "pageStep");
        QCOMPARE(slider->singleStep(), 1);
        // The control kind is derived from the name: TBAdjustStep and the two Uni sliders are
        // track bars, the others scroll bars. A row added to the table has to fit this rule or the
        // rule must be extended.
        const bool trackBar = name == "TBAdjustStep" || name.startsWith("Uni");
        QCOMPARE(qobject_cast<QSlider*>(slider) != nullptr, trackBar);
        QCOMPARE(qobject_cast<QScrollBar*>(slider) != nullptr, !trackBar);
    }

    void controlsCarryTheirTagsAndGroups()
    {
        const WarpAdjustPage* warp = form->TabWarpAdjust;
        for (int slot = 0; slot < 10; ++slot) {
            const QPushButton* b = warp->BtnSaveMap[static_cast<std::size_t>(slot)];
            QCOMPARE(b->objectName(), QStringLiteral("BtnSaveMap%1").arg(slot));
            // Names and tags count slots from 0 to 9, captions from 1 to 10.
            QCOMPARE(b->text(), QString::number(slot + 1));
            QCOMPARE(form::Tag(b), slot);
        }
        QVERIFY(warp->WP2x2Btn->isChecked());
        // click() takes the same path as the mouse, so this also shows that the grid buttons
        // exclude each other.
        warp->WP9x9Btn->click();
        QVERIFY(warp->WP9x9Btn->isChecked() && !warp->WP2x2Btn->isChecked());
        QCOMPARE(warp->GridModeButtons->checkedId(), 5);

        const QRadioButton* profiles[] = {form->Panel->RBProfileIdx1, form->Panel->RBProfileIdx2,
                                          form->Panel->RBProfileIdx3, form->Panel->RBProfileIdx4,
                                          form->Panel->RBProfileIdx5};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(form::Tag(profiles[i]), i);

        // Channel buttons: one down at a time, and all can be released again.
        form->SetChannelButton(0, true, true);
        form->SetChannelButton(2, true, true);
        QVERIFY(!form->Panel->BtnCh1->isChecked() && form->Panel->BtnCh3->isChecked());
        QVERIFY(form->ChannelButtonEnabled(2));
        // An ordinary exclusive QButtonGroup refuses to release its checked button, so the channel
        // buttons must not depend on one if no channel is to be down.
        form->SetChannelButton(2, false, false);
        QVERIFY(!form->Panel->BtnCh3->isChecked() && !form->ChannelButtonEnabled(2));
        form->SetChannelButton(7, true, true); // ignored
    }

    void escapePressesGridRightOnTheWarpPage()
    {
        form->show();
        // Key presses are only handled reliably once the window is active, so the test waits for
        // that before sending Escape.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QSignalSpy clicks(form->TabWarpAdjust->BtnGridRight, &QPushButton::clicked);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCOMPARE(clicks.count(), 1);
        form->SelectPage(TMainForm::PageVideoWall);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        // The count is still 1: on another page Escape must not reach the grid button.
        QCOMPARE(clicks.count(), 1);
    }

    void closingUnconnectedSendsNothing()
    {
        form->show();
        form->close();
        // The count is read from the simulator itself, so anything sent while closing would show
        // up here.
        QCOMPARE(box->ReceivedCount(), std::size_t{0});
    }

  private:
    // Copies the three flags at one moment, so a check can test them together in a single
    // condition.
    struct CheckBoxState {
        explicit CheckBoxState(const QCheckBox* box)
            : checked(box->isChecked())
            , enabled(box->isEnabled())
            , hidden(box->isHidden())
        {
        }
        bool checked, enabled, hidden;
    };

    // The members are declared in the order init() fills them. Even without cleanup() they would
    // be destroyed in reverse, the form first and the directory last.
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<BoxSimulator> box;
    std::unique_ptr<Tool> tool;
    std::unique_ptr<LanguageTables> languages;
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(TestMainWindow)
#include "MainWindowTest.moc"
