// Languages on the window: start-up with and without files, a second
// language with its own font, switching, and which controls are bound.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "WindowHarness.h"
#include "widgets/FormBuilder.h"
#include "app/RightPanel.h"
#include "widgets/TBitBtnEZ.h"
#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "tool/Tool.h"
#include "sim/SimulatorBackend.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/VideoWallPage.h"
#include "ui/warp/WarpAdjustPage.h"

using namespace zevir;

namespace {

// QVERIFY returns from this helper only: a file that cannot be opened marks the running test as
// failed, but the caller carries on. Truncate drops any earlier content. The QFile closes when the
// function ends, which flushes the text, so a window built afterwards reads the complete file.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened reads as an empty array, so a check such as contains("UI") simply
// fails when the file is missing.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window over its own language directory.
struct Window {
    // Members are built in the order they are declared, not in the order of this list. The form is
    // made from the tool and the languages, so both must stay declared above it; destruction runs
    // the other way and takes the form down first. Files for the directory have to be written
    // before a Window is constructed.
    explicit Window(const QString& directory)
        : tool(std::make_unique<SimulatorBackend>())
        , languages(directory)
        , form(tool, languages)
    {
    }
    Tool tool;
    LanguageTables languages;
    TMainForm form;
};

// The order of the sections matters: [English] is language 0 and [Test] is language 1, the number
// that UI= in System.ini selects. [Test] leaves out most keys on purpose, so that the fallback to
// English can be checked next to the translated strings.
const QByteArray SecondLanguage = "[English]\n"
                                  "Str1=Warp Adjust\n"
                                  "[Test]\n"
                                  "Str1=Verzerren\n"
                                  "Str7=Aus\n"
                                  "Str8=Weiss\n"
                                  "Str15=Ruecksetzen\n"
                                  "Str20=Kante\n"
                                  "Str41=Uebergang\n"
                                  "Str63=Ein\n"
                                  "Str78=Verbinden\n"
                                  "Str80=\n"
                                  "Str84=Profil\n"
                                  "Font=Test Face\n";

// The built-in English strings and the control each is bound to, as the
// window must show them. Item: the drop-down item, -1 the control's own
// caption, -2 the caption of the link button while connected.
const struct {
    // String number as taken by LanguageTables::BuiltInString. For a control's own caption it is
    // also the help context the control must carry. Number 73 has two rows because two reset
    // buttons share that string.
    int n;
    const char* english;
    const char* control;
    // The eight drop-down rows carry strings 7 to 14, so item i shows string 7 + i: "Cyan" is item
    // 5 and string 12.
    int item;
} BuiltInStrings[] = {
    {1, "Warp Adjust", "TabWarpAdjust", -1},
    {2, "Mode", "TntGroupBox1", -1},
    {3, "Adjust Point Select", "TntGroupBox3", -1},
    {4, "Show Cursor", "CBSowCursor", -1},
    {5, "Change Step", "TntGroupBox2", -1},
    {6, "Pattern", "TntGroupBox5", -1},
    {7, "Off", "CBPatternSel", 0},
    {8, "White", "CBPatternSel", 1},
    {9, "Red", "CBPatternSel", 2},
    {10, "Green", "CBPatternSel", 3},
    {11, "Blue", "CBPatternSel", 4},
    {12, "Cyan", "CBPatternSel", 5},
    {13, "Magenta", "CBPatternSel", 6},
    {14, "Yellow", "CBPatternSel", 7},
    {15, "Reset", "BtnReset", -1},
    {16, "Undo", "BtnUndo", -1},
    {17, "Save to Box", "TntGroupBox4", -1},
    {18, "Edge Blend 1", "TabEdgeBlend1", -1},
    {19, "Marker Enable", "CBMarker", -1},
    {20, "Edge", "GroupBox4", -1},
    {21, "Left", "TntLabel12", -1},
    {22, "Right", "TntLabel13", -1},
    {23, "Top", "TntLabel14", -1},
    {24, "Bottom", "TntLabel15", -1},
    {25, "GAMMA", "GroupBox2", -1},
    {26, "Transition", "TntLabel9", -1},
    {27, "Gain", "TntLabel10", -1},
    {28, "Offset", "TntLabel11", -1},
    {29, "Shift", "GroupBox1", -1},
    {30, "Leftt", "TntLabel1", -1},
    {31, "Right", "TntLabel2", -1},
    {32, "Top", "TntLabel7", -1},
    {33, "Bottom", "TntLabel8", -1},
    {34, "Corner", "GroupBox5", -1},
    {35, "Top Left", "TntLabel25", -1},
    {36, "Top Right", "TntLabel26", -1},
    {37, "Bottom Left", "TntLabel27", -1},
    {38, "Bottom Right", "TntLabel28", -1},
    {39, "Edge Blend 2", "TabEdgeBlend2", -1},
    {40, "Offset", "GroupBox7", -1},
    {41, "Transition", "TntStaticText1", -1},
    {42, "Red", "TntLabel19", -1},
    {43, "Green", "TntLabel20", -1},
    {44, "Blue", "TntLabel21", -1},
    {45, "Non-transition", "TntStaticText2", -1},
    {46, "Red", "TntLabel24", -1},
    {47, "Green", "TntLabel23", -1},
    {48, "Blue", "TntLabel22", -1},
    {49, "Color", "GroupBox8", -1},
    {50, "Gain", "TntStaticText3", -1},
    {51, "Red", "TntLabel29", -1},
    {52, "Green", "TntLabel30", -1},
    {53, "Blue", "TntLabel31", -1},
    {54, "Offset", "TntStaticText4", -1},
    {55, "Red", "TntLabel34", -1},
    {56, "Green", "TntLabel33", -1},
    {57, "Blue", "TntLabel32", -1},
    {58, "Uniformity", "TabUniformity", -1},
    {59, "Gain", "TntLabel16", -1},
    {60, "Offset", "TntLabel17", -1},
    {61, "Update", "BtnUniformityUpdate", -1},
    {62, "Reset", "BtnResetUniformity", -1},
    {63, "Enable", "CBUniformityEnable", -1},
    {64, "Auto Update", "CBUniformityAutoUpdate", -1},
    {65, "Video Wall", "TabVideoWall", -1},
    {66, "Zoom", "GroupBox6", -1},
    {67, "Horizontal Zoom", "TntLabel38", -1},
    {68, "Vertical Zoom", "TntLabel39", -1},
    {69, "Pan", "GroupBox9", -1},
    {70, "Horizontal Pan", "TntLabel40", -1},
    {71, "Vertical Pan", "TntLabel41", -1},
    {72, "OverLap", "GroupBox3", -1},
    {73, "Reset", "BtnOverLapReset", -1},
    {73, "Reset", "BtnMSKReset", -1},
    {74, "Left Edge", "TntLabel18", -1},
    {75, "Right Edge", "TntLabel35", -1},
    {76, "Top Edge", "TntLabel36", -1},
    {77, "Bottom Edge", "TntLabel37", -1},
    {78, "Connect", "LinkBtn", -1},
    {79, "DisConnect", "LinkBtn", -2},
    {80, "Save Setting", "TntButton1", -1},
    {81, "Load Setting", "TntButton2", -1},
    {82, "Output Mode :", "TntLabel42", -1},
    {83, "Input Mode :", "TntLabel43", -1},
    {84, "ProFile", "TntGroupBox7", -1},
    {85, "Load", "BtnLoadProfile", -1},
    {86, "Save", "BtnSaveProfile", -1},
};

// What a control shows as its caption.
QString ShownText(QWidget* w)
{
    // A page has no caption of its own; the text sits on its tab. QTabWidget keeps its pages
    // inside an internal QStackedWidget, so the tab widget is the page's grandparent, not its
    // parent.
    if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            return tabs->tabText(tabs->indexOf(w));
    // QAbstractButton is the common base of push buttons, check boxes and radio buttons, so one
    // branch serves them all.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    // No string in the table reads like this, so a control of an unexpected kind fails the
    // comparison with a readable message.
    return QStringLiteral("<no caption>");
}

} // namespace

// Checks which text and font the window's controls show for a given set of language files. QtTest
// runs each private slot as a test of its own. Apart from the first, which uses the shared harness
// and the BuiltInStrings table, the tests fill a temporary directory, build a Window over it and
// compare captions. The files must be in place before the Window exists, because start-up reads
// them; later changes of language go through the language combo box's signal or the form's
// handler.
class TestLanguages : public QObject {
    Q_OBJECT

  private slots:
    void everyBuiltInStringOnItsControl()
    {
        test::WindowHarness h;
        QVERIFY(h.Show());
        for (const auto& s : BuiltInStrings) {
            // The search covers all descendants of the form. Exactly one hit is required, so an
            // object name used in this table must stay unique across all pages and the panel.
            const auto found = h.form->findChildren<QWidget*>(QString::fromLatin1(s.control));
            QVERIFY2(found.size() == 1, s.control);
            QWidget* w = found.front();
            const QString english = QString::fromUtf8(s.english);
            // The table is checked before the control, so a failure here means a wrong string and
            // a failure further down means a wrong binding or caption.
            QCOMPARE(LanguageTables::BuiltInString(s.n), english);
            if (s.item >= 0) {
                // The combo box is bound once, by the number of its first item; strings 8 to 14
                // have no control carrying their number.
                QCOMPARE(form::HelpContext(w), 7);
                // The cast is unchecked, so a row with an item of 0 or more must name a combo box,
                // as the CBPatternSel rows do.
                QCOMPARE(static_cast<QComboBox*>(w)->itemText(s.item), english);
            } else if (s.item == -1) {
                QCOMPARE(form::HelpContext(w), s.n);
                QCOMPARE(ShownText(w), english);
            } else {
                // Row 79 connects the window in the middle of the loop, and the link button then
                // reads "DisConnect". Row 78, which expects "Connect" on the same button,
                // therefore has to come earlier in the table. The rows after 79 are checked while
                // connected.
                QVERIFY(h.Connect());
                QCOMPARE(ShownText(w), english);
            }
        }
    }

    void firstStartInEmptyDirectory()
    {
        QTemporaryDir dir;
        Window w(dir.path());
        // Constructing the window is enough to create both files; no language has been picked and
        // nothing has been saved by hand.
        QVERIFY(QFile::exists(dir.filePath("Languages.ini")));
        QVERIFY(ReadFile(dir.filePath("System.ini")).contains("UI"));
        QComboBox* list = w.form.Panel->UIComboBox;
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentText(), QStringLiteral("English"));
        QCOMPARE(w.form.PCMain->tabText(0), QStringLiteral("Warp Adjust"));
        // The spelling "Leftt" is string 30 as the built-in table holds it. The test pins it, so
        // changing it in one place breaks the comparison.
        QCOMPARE(w.form.TabEdgeBlend2->TntLabel1->text(), QStringLiteral("Leftt"));
    }

    void unwritableDirectoryStartsInEnglish()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("plain"), "x");
        // Tests may run as root: a directory below a plain file cannot be made.
        for (const QString& path : {dir.filePath("plain/sub"), dir.filePath("no/such/dir")}) {
            Window w(path);
            QCOMPARE(w.form.Panel->UIComboBox->count(), 1);
            QCOMPARE(w.form.Panel->UIComboBox->currentText(), QStringLiteral("English"));
            QCOMPARE(w.form.Panel->LinkBtn->text(), QStringLiteral("Connect"));
            QCOMPARE(w.form.TabWarpAdjust->BtnReset->text(), QStringLiteral("Reset"));
            // Start-up must leave no language file behind for either path, which for the second
            // one also means that it does not create the missing parent directories.
            QVERIFY(!QFile::exists(w.languages.languageFile()));
        }
    }

    void secondLanguageCaptionsAndFont()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Languages.ini"), SecondLanguage);
        // UI counts sections from 0, so 1 selects [Test].
        WriteFile(dir.filePath("System.ini"), "[SYSTEM]\nUI=1\n");
        Window w(dir.path());
        TMainForm& f = w.form;
        const QString face = QStringLiteral("Test Face");

        QCOMPARE(f.Panel->UIComboBox->currentIndex(), 1);
        QCOMPARE(f.Panel->UIComboBox->currentText(), QStringLiteral("Test"));
        // Its strings, on every kind of bound control.
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Verzerren"));
        QCOMPARE(f.TabWarpAdjust->BtnReset->text(), QStringLiteral("Ruecksetzen"));
        QCOMPARE(f.TabEdgeBlend1->GroupBox4->title(), QStringLiteral("Kante"));
        QCOMPARE(f.TabEdgeBlend1->TntStaticText1->text(), QStringLiteral("Uebergang"));
        QCOMPARE(f.TabUniformity->CBUniformityEnable->text(), QStringLiteral("Ein"));
        // Only the unconnected caption, string 78, is translated here; the file has no Str79.
        QCOMPARE(f.Panel->LinkBtn->text(), QStringLiteral("Verbinden"));
        QCOMPARE(f.Panel->TntGroupBox7->title(), QStringLiteral("Profil"));
        QCOMPARE(f.Panel->TntButton1->text(), QString()); // present but empty
        // Items follow the 7 + i rule: Str7 gives item 0 and Str8 gives item 1. Item 7 would need
        // Str14, which the section lacks, so it stays "Yellow" below.
        QCOMPARE(f.TabWarpAdjust->CBPatternSel->itemText(0), QStringLiteral("Aus"));
        QCOMPARE(f.TabWarpAdjust->CBPatternSel->itemText(1), QStringLiteral("Weiss"));
        // Its missing keys: English.
        QCOMPARE(f.TabWarpAdjust->CBPatternSel->itemText(7), QStringLiteral("Yellow"));
        // This button is bound to string 62, not to 15. Translating Str15 changes the warp page's
        // reset button and leaves this one in English, although both read "Reset" in the built-in
        // table.
        QCOMPARE(f.TabUniformity->BtnResetUniformity->text(), QStringLiteral("Reset"));
        QCOMPARE(f.TabVideoWall->TntLabel43->text(), QStringLiteral("Input Mode :"));

        // Its font family on bound controls; size kept; unbound ones untouched.
        const QWidget* boundControls[] = {f.TabWarpAdjust,
                                          f.TabWarpAdjust->BtnReset,
                                          f.TabWarpAdjust->CBPatternSel,
                                          f.TabEdgeBlend1->GroupBox4,
                                          f.TabUniformity->CBUniformityEnable,
                                          f.Panel->RBProfileIdx1->parentWidget(),
                                          f.TabVideoWall->TntLabel43};
        for (const QWidget* control : boundControls) {
            // QFont::family() returns the family that was asked for, not the one the system
            // substitutes, so no font called "Test Face" needs to be installed.
            QCOMPARE(control->font().family(), face);
            QCOMPARE(control->font().pixelSize(), 13);
        }
        QVERIFY(f.Panel->UIComboBox->font().family() != face);
        QVERIFY(f.Panel->BtnCh1->font().family() != face);
        QCOMPARE(f.Panel->BtnCh1->text(), QStringLiteral("CH 1"));
        QCOMPARE(f.Panel->RBProfileIdx3->text(), QStringLiteral("3"));
        // Unbound controls keep the text they were laid out with. This button still says "Reset"
        // even though the file translates Str15, because its caption does not come from the table.
        QCOMPARE(f.TabEdgeBlend1->BtnEdgeReset->text(), QStringLiteral("Reset"));
        QCOMPARE(f.PCMain->tabText(TMainForm::PageMask), QStringLiteral("Mask"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Zevir2 BETA 15"));
    }

    void switchingLanguages()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Languages.ini"), SecondLanguage);
        WriteFile(dir.filePath("System.ini"), "[SYSTEM]\nUI=0\n");
        Window w(dir.path());
        TMainForm& f = w.form;
        QComboBox* patterns = f.TabWarpAdjust->CBPatternSel;
        // A choice other than the first makes a lost selection visible: emptying and refilling a
        // combo box without restoring the index would not end at 5. It is set before the spy is
        // attached, so the spy counts only changes caused by switching.
        patterns->setCurrentIndex(5);
        QSignalSpy patternChanges(patterns, &QComboBox::currentIndexChanged);

        // The operator picks the language in use: nothing happens, nothing is written.
        emit f.Panel->UIComboBox->activated(0);
        // The whole content is compared, so even rewriting the same value in another layout would
        // fail.
        QCOMPARE(ReadFile(dir.filePath("System.ini")), QByteArray("[SYSTEM]\nUI=0\n"));
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Warp Adjust"));

        f.Panel->UIComboBox->setCurrentIndex(1);
        emit f.Panel->UIComboBox->activated(1);
        QCOMPARE(f.languages().UiLanguageIndex(), 1);
        // The file written above contains no digit 1, so finding one shows that the new index was
        // stored.
        QVERIFY(ReadFile(dir.filePath("System.ini")).contains("1"));
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Verzerren"));
        // The pattern list is refilled in place: eight items, same pattern, no change handler.
        QCOMPARE(patterns->count(), 8);
        QCOMPARE(patterns->currentIndex(), 5);
        QCOMPARE(patterns->itemText(0), QStringLiteral("Aus"));
        QCOMPARE(patternChanges.count(), 0);

        // Back again: everything English, the family back to the default name.
        f.Panel->UIComboBox->setCurrentIndex(0);
        emit f.Panel->UIComboBox->activated(0);
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Warp Adjust"));
        QCOMPARE(f.Panel->TntButton1->text(), QStringLiteral("Save Setting"));
        // The [English] section has no Font key, so going back must restore the default family and
        // not keep the one from [Test].
        QCOMPARE(f.TabWarpAdjust->BtnReset->font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(patterns->itemText(0), QStringLiteral("Off"));
        QCOMPARE(patterns->currentIndex(), 5);
    }

    void onlyExactControlKindsAreBound()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Languages.ini"), SecondLanguage);
        WriteFile(dir.filePath("System.ini"), "[SYSTEM]\nUI=0\n");
        Window w(dir.path());
        // A bitmap button is a push button by descent, not by kind.
        auto* derived = new TBitBtnEZ(&w.form);
        derived->setText(QStringLiteral("as laid out"));
        // Both buttons get number 15, which [Test] translates; the class is the only difference
        // that can explain the different results.
        form::Bind(derived, 15);
        auto* plain = new QPushButton(QStringLiteral("as laid out"), &w.form);
        form::Bind(plain, 15);
        auto* outOfTable = new QLabel(QStringLiteral("as laid out"), &w.form);
        // A label is a kind that does receive captions, so here the number alone keeps the text
        // unchanged.
        form::Bind(outOfTable, 200);
        // The handler is called directly. The window started with language 0, and picking the
        // language already in use does nothing, so the index has to be 1.
        w.form.UIComboBoxChange(1);
        QCOMPARE(derived->text(), QStringLiteral("as laid out"));
        QCOMPARE(plain->text(), QStringLiteral("Ruecksetzen"));
        QCOMPARE(outOfTable->text(), QStringLiteral("as laid out"));
    }

    void longStringsAreCut()
    {
        QTemporaryDir dir;
        const QByteArray longText(80, 'L');
        // [Long] is the only section and there is no System.ini, so the window starts with it as
        // language 0.
        WriteFile(dir.filePath("Languages.ini"), "[Long]\nStr1=" + longText + "\n");
        Window w(dir.path());
        // Of the 80 characters the first 63 are shown and the last 17 are dropped.
        QCOMPARE(w.form.PCMain->tabText(0), QString::fromLatin1(longText.left(63)));
    }
};

QTEST_MAIN(TestLanguages)
#include "LanguagesTest.moc"
