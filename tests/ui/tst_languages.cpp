// Languages on the window: start-up with and without files, a second
// language with its own font, switching, and which controls are bound.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/FormBuilder.h"
#include "app/RightPanel.h"
#include "app/TBitBtnEZ.h"
#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "blend/ui/EdgeBlend1Page.h"
#include "blend/ui/EdgeBlend2Page.h"
#include "core/Tool.h"
#include "sim/SimulatorBackend.h"
#include "uniformity/ui/UniformityPage.h"
#include "videowall/ui/VideoWallPage.h"
#include "warp/ui/WarpAdjustPage.h"

using namespace zevir;

namespace {

// A failed QVERIFY leaves only this helper, and the calling test runs on. The file is closed, and
// so flushed, when f goes out of scope, before a window reads it.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened gives an empty array, so a caller's check on its contents fails
// instead of needing a separate existence test.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A window over its own language directory.
struct Window {
    // The window is built last because it takes references to the tool and the language tables.
    // Construction already applies the language, so the tests write their ini files first.
    explicit Window(const QString& directory)
        : tool(std::make_unique<SimulatorBackend>())
        , languages(directory)
        , form(tool, languages)
    {
    }
    // Members are initialised in this order and destroyed in reverse, so the form is gone before
    // the two objects it refers to. Reordering them would break both.
    Tool tool;
    LanguageTables languages;
    TMainForm form;
};

// The order of the sections gives the list index: English is 0 and Test is 1. Test leaves out many
// keys on purpose and has Str80 present but empty, so that a missing key and an empty one can be
// told apart.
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

} // namespace

// There is no shared fixture: each test makes its own temporary directory and window, since the
// files present at start-up are what varies.
class TestLanguages : public QObject {
    Q_OBJECT

  private slots:
    void firstStartInEmptyDirectory()
    {
        QTemporaryDir dir;
        // The directory is empty at this point; constructing the window is what creates both files
        // checked below.
        Window w(dir.path());
        QVERIFY(QFile::exists(dir.filePath("Languages.ini")));
        QVERIFY(ReadFile(dir.filePath("System.ini")).contains("UI"));
        QComboBox* list = w.form.Panel->UIComboBox;
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentText(), QStringLiteral("English"));
        QCOMPARE(w.form.PCMain->tabText(0), QStringLiteral("Warp Adjust"));
        QCOMPARE(w.form.TabEdgeBlend2->TntLabel1->text(), QStringLiteral("Leftt"));
    }

    void unwritableDirectoryStartsInEnglish()
    {
        QTemporaryDir dir;
        // A plain file used as a parent directory makes the first path impossible to create, even
        // for a user who may write anywhere.
        WriteFile(dir.filePath("plain"), "x");
        // Tests may run as root: a directory below a plain file cannot be made.
        for (const QString& path : {dir.filePath("plain/sub"), dir.filePath("no/such/dir")}) {
            // A new window for each path, so the second start cannot profit from anything the
            // first one loaded.
            Window w(path);
            QCOMPARE(w.form.Panel->UIComboBox->count(), 1);
            QCOMPARE(w.form.Panel->UIComboBox->currentText(), QStringLiteral("English"));
            QCOMPARE(w.form.Panel->LinkBtn->text(), QStringLiteral("Connect"));
            QCOMPARE(w.form.TabWarpAdjust->BtnReset->text(), QStringLiteral("Reset"));
            // The English captions above therefore come from the program itself and not from a
            // file.
            QVERIFY(!QFile::exists(w.languages.languageFile()));
        }
    }

    void secondLanguageCaptionsAndFont()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Languages.ini"), SecondLanguage);
        // UI holds the zero-based section index, so 1 selects Test at start-up without any action
        // on the combo box.
        WriteFile(dir.filePath("System.ini"), "[SYSTEM]\nUI=1\n");
        Window w(dir.path());
        TMainForm& f = w.form;
        const QString face = QStringLiteral("Test Face");

        QCOMPARE(f.Panel->UIComboBox->currentIndex(), 1);
        QCOMPARE(f.Panel->UIComboBox->currentText(), QStringLiteral("Test"));
        // Its strings, on every kind of bound control.
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Verzerren"));
        // Str15 of the Test section; the same key is bound by number in
        // onlyExactControlKindsAreBound.
        QCOMPARE(f.TabWarpAdjust->BtnReset->text(), QStringLiteral("Ruecksetzen"));
        QCOMPARE(f.TabEdgeBlend1->GroupBox4->title(), QStringLiteral("Kante"));
        QCOMPARE(f.TabEdgeBlend1->TntStaticText1->text(), QStringLiteral("Uebergang"));
        QCOMPARE(f.TabUniformity->CBUniformityEnable->text(), QStringLiteral("Ein"));
        QCOMPARE(f.Panel->LinkBtn->text(), QStringLiteral("Verbinden"));
        QCOMPARE(f.Panel->TntGroupBox7->title(), QStringLiteral("Profil"));
        // An empty value counts as a translation and blanks the caption. Only a key that is absent
        // falls back to English, as the checks below show.
        QCOMPARE(f.Panel->TntButton1->text(), QString()); // present but empty
        // Each list item has its own string: items 0 and 1 take Str7 and Str8, while item 7 has no
        // entry in Test and stays English.
        QCOMPARE(f.TabWarpAdjust->CBPatternSel->itemText(0), QStringLiteral("Aus"));
        QCOMPARE(f.TabWarpAdjust->CBPatternSel->itemText(1), QStringLiteral("Weiss"));
        // Its missing keys: English.
        QCOMPARE(f.TabWarpAdjust->CBPatternSel->itemText(7), QStringLiteral("Yellow"));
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
        // The family must change while the size stays at 13 pixels, so switching language must not
        // replace the whole font.
        for (const QWidget* control : boundControls) {
            QCOMPARE(control->font().family(), face);
            QCOMPARE(control->font().pixelSize(), 13);
        }
        // The language list is not bound, so it keeps its own font whichever language is chosen.
        QVERIFY(f.Panel->UIComboBox->font().family() != face);
        QVERIFY(f.Panel->BtnCh1->font().family() != face);
        QCOMPARE(f.Panel->BtnCh1->text(), QStringLiteral("CH 1"));
        QCOMPARE(f.Panel->RBProfileIdx3->text(), QStringLiteral("3"));
        // This button stays "Reset" although Test translates Str15, because it is not bound;
        // BtnResetUniformity above reads the same for another reason, its missing key.
        QCOMPARE(f.TabEdgeBlend1->BtnEdgeReset->text(), QStringLiteral("Reset"));
        QCOMPARE(f.PCMain->tabText(TMainForm::PageMask), QStringLiteral("Mask"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Zevir2 BETA 15"));
    }

    void switchingLanguages()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Languages.ini"), SecondLanguage);
        // Starts in English although a second language is available, so that the switch happens in
        // a running window.
        WriteFile(dir.filePath("System.ini"), "[SYSTEM]\nUI=0\n");
        Window w(dir.path());
        TMainForm& f = w.form;
        QComboBox* patterns = f.TabWarpAdjust->CBPatternSel;
        // Set before the spy is attached, so this change is not counted. Index 5 differs from the
        // 0 a refilled list would fall back to, which makes a lost selection visible.
        patterns->setCurrentIndex(5);
        QSignalSpy patternChanges(patterns, &QComboBox::currentIndexChanged);

        // The operator picks the language in use: nothing happens, nothing is written.
        emit f.Panel->UIComboBox->activated(0);
        // Compared byte for byte, so even rewriting the file with the same setting in another
        // layout would fail.
        QCOMPARE(ReadFile(dir.filePath("System.ini")), QByteArray("[SYSTEM]\nUI=0\n"));
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Warp Adjust"));

        // Setting the index only moves the selection; the activated signal, which Qt raises for
        // user picks alone, is what switches the language, so both are needed.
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
        // The index alone could be right after a change and a change back; the empty spy shows
        // that no change signal got out during the refill.
        QCOMPARE(patternChanges.count(), 0);

        // Back again: everything English, the family back to the default name.
        f.Panel->UIComboBox->setCurrentIndex(0);
        emit f.Panel->UIComboBox->activated(0);
        QCOMPARE(f.PCMain->tabText(0), QStringLiteral("Warp Adjust"));
        // Str80 was empty in Test, so this also shows that a blanked caption gets its text back.
        QCOMPARE(f.Panel->TntButton1->text(), QStringLiteral("Save Setting"));
        QCOMPARE(f.TabWarpAdjust->BtnReset->font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(patterns->itemText(0), QStringLiteral("Off"));
        // The pattern survives the second refill as well.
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
        // Bound to the same number as the plain button below, so the control's class is the only
        // difference between the two. The window owns all three controls as their parent.
        form::Bind(derived, 15);
        auto* plain = new QPushButton(QStringLiteral("as laid out"), &w.form);
        form::Bind(plain, 15);
        auto* outOfTable = new QLabel(QStringLiteral("as laid out"), &w.form);
        // The number 200 lies outside the string table; such a control keeps its text instead of
        // being blanked.
        form::Bind(outOfTable, 200);
        // Calls the handler directly, without touching the combo box; index 1 is Test, where Str15
        // is "Ruecksetzen".
        w.form.UIComboBoxChange(1);
        QCOMPARE(derived->text(), QStringLiteral("as laid out"));
        QCOMPARE(plain->text(), QStringLiteral("Ruecksetzen"));
        QCOMPARE(outOfTable->text(), QStringLiteral("as laid out"));
    }

    void longStringsAreCut()
    {
        QTemporaryDir dir;
        // 80 characters is longer than the 63 that are kept, so the last 17 must disappear.
        const QByteArray longText(80, 'L');
        WriteFile(dir.filePath("Languages.ini"), "[Long]\nStr1=" + longText + "\n");
        // No System.ini exists here, so the first section, Long, is the one in use.
        Window w(dir.path());
        QCOMPARE(w.form.PCMain->tabText(0), QString::fromLatin1(longText.left(63)));
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
