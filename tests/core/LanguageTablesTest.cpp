#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/lang/LanguageTables.h"

using zevir::LanguageTables;

namespace {

QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QStringList BuiltIn()
{
    QStringList list{QStringLiteral("   ")};
    for (int n = 1; n <= LanguageTables::StringCount; ++n)
        list.append(LanguageTables::BuiltInString(n));
    return list;
}

} // namespace

TEST(LanguageTables, BuiltInTableHasEveryStringAsTheWindowShowsIt)
{
    EXPECT_EQ(LanguageTables::BuiltInString(1), "Warp Adjust");
    EXPECT_EQ(LanguageTables::BuiltInString(30), "Leftt");
    EXPECT_EQ(LanguageTables::BuiltInString(45), "Non-transition");
    EXPECT_EQ(LanguageTables::BuiltInString(78), "Connect");
    EXPECT_EQ(LanguageTables::BuiltInString(79), "DisConnect");
    EXPECT_EQ(LanguageTables::BuiltInString(86), "Save");
    EXPECT_EQ(LanguageTables::BuiltInString(0), "");
    EXPECT_EQ(LanguageTables::BuiltInString(87), "");
    for (int n = 1; n <= LanguageTables::StringCount; ++n) {
        EXPECT_FALSE(LanguageTables::BuiltInString(n).isEmpty()) << n;
        EXPECT_LE(LanguageTables::BuiltInString(n).size(), LanguageTables::MaxStringLength) << n;
    }
}

TEST(LanguageTables, FirstStartInEmptyDirectoryWritesBothFiles)
{
    QTemporaryDir dir;
    LanguageTables t(dir.path());
    t.Start();

    const QString lang = ReadText(t.languageFile());
    QStringList keys;
    QRegularExpression line(QStringLiteral("^(\\w+)\\s*=\\s*(.*)$"),
                            QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(lang); it.hasNext();) {
        const auto m = it.next();
        keys.append(m.captured(1));
        const int n = static_cast<int>(keys.size());
        EXPECT_EQ(m.captured(2).trimmed(), LanguageTables::BuiltInString(n)) << n;
    }
    QStringList expected;
    for (int n = 1; n <= LanguageTables::StringCount; ++n)
        expected.append(QStringLiteral("Str%1").arg(n));
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(lang.contains(QStringLiteral("[English]")));
    EXPECT_FALSE(lang.contains(QStringLiteral("Font")));

    const QString sys = ReadText(t.systemFile());
    EXPECT_TRUE(sys.contains(QStringLiteral("[SYSTEM]")));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("UI\\s*=\\s*0\\s*$"), QRegularExpression::MultilineOption)
            .match(sys)
            .hasMatch());

    EXPECT_EQ(t.LanguageNames(), QStringList{"English"});
    EXPECT_EQ(t.UiLanguageIndex(), 0);
    EXPECT_EQ(t.UiStringTable(), BuiltIn());
    EXPECT_EQ(t.DefaultUiStrings(), BuiltIn());
    EXPECT_EQ(t.LanguageFont(), "Segoe UI");
}

TEST(LanguageTables, UnwritableDirectoryFallsBackToBuiltInEnglish)
{
    QTemporaryDir dir;
    // Tests may run as root, so "cannot write" is a directory that cannot
    // exist: one below a missing directory, or one below a plain file.
    const QString plainFile = dir.filePath(QStringLiteral("file"));
    WriteText(plainFile, QStringLiteral("x"));
    for (const QString& path :
         {dir.filePath(QStringLiteral("missing/deeper")), plainFile + QStringLiteral("/sub")}) {
        LanguageTables t(path);
        t.Start();
        EXPECT_EQ(t.LanguageNames(), QStringList{"English"}) << path.toStdString();
        EXPECT_EQ(t.UiLanguageIndex(), 0);
        EXPECT_EQ(t.UiStringTable(), BuiltIn());
        EXPECT_EQ(t.LanguageFont(), "Segoe UI");
        EXPECT_FALSE(QFile::exists(t.languageFile()));
        EXPECT_FALSE(QFile::exists(t.systemFile()));
        EXPECT_FALSE(t.SelectLanguage(1));
    }
}

TEST(LanguageTables, SecondLanguageGivesItsStringsFontAndEnglishForMissingKeys)
{
    QTemporaryDir dir;
    const QString longValue(70, QLatin1Char('w'));
    const QString longFont(140, QLatin1Char('f'));
    const QString umlaut = QStringLiteral("Zeiger ") + QChar(0x00FC);
    WriteText(dir.filePath("Languages.ini"),
              QStringLiteral("[English]\nStr1=Warp Adjust\n"
                             "[Deutsch]\nStr1=Verzerrung\nStr2=\nStr3=%1\n"
                             "str4 = %3\n"
                             "Font=%2\n")
                  .arg(longValue, longFont, umlaut));
    WriteText(dir.filePath("System.ini"), QStringLiteral("[SYSTEM]\nUI=1\n"));

    LanguageTables t(dir.path());
    t.Start();
    EXPECT_EQ(t.LanguageNames(), (QStringList{"English", "Deutsch"}));
    EXPECT_EQ(t.UiLanguageIndex(), 1);
    EXPECT_EQ(t.String(1), "Verzerrung");
    EXPECT_EQ(t.String(2), ""); // present but empty: not the default
    EXPECT_EQ(t.String(3), longValue.left(LanguageTables::MaxStringLength));
    EXPECT_EQ(t.String(4), umlaut); // keys match whatever their case
    EXPECT_EQ(t.String(5), "Change Step");
    EXPECT_EQ(t.String(30), "Leftt");
    EXPECT_EQ(t.LanguageFont(), longFont.left(LanguageTables::MaxFontLength));
    EXPECT_EQ(t.String(-1), "");
    EXPECT_EQ(t.String(87), "");

    // Back to English: its section lacks most keys, so they come built in.
    EXPECT_TRUE(t.SelectLanguage(0));
    EXPECT_EQ(t.String(1), "Warp Adjust");
    EXPECT_EQ(t.String(2), "Mode");
    EXPECT_EQ(t.LanguageFont(), "Segoe UI");
    EXPECT_TRUE(ReadText(t.systemFile()).contains(QRegularExpression("UI\\s*=\\s*0")));
}

TEST(LanguageTables, StoredIndexIsCheckedAndOnlyAMissingKeyIsWritten)
{
    struct Case {
        const char* system; // null: no System.ini
        int index;
        const char* fileAfter; // null: the file as it was
    };
    const Case cases[] = {
        {nullptr, 0, "[SYSTEM]\nUI = 0\n"},
        {"[SYSTEM]\n", 0, "[SYSTEM]\nUI = 0\n"},
        {"[SYSTEM]\nUI=1\n", 1, nullptr},
        {"[SYSTEM]\nUI=2\n", 0, nullptr},
        {"[SYSTEM]\nUI=-1\n", 0, nullptr},
        {"[SYSTEM]\nUI=abc\n", 0, nullptr},
        {"[SYSTEM]\nUI=65535\n", 0, "[SYSTEM]\nUI = 0\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        WriteText(dir.filePath("Languages.ini"),
                  QStringLiteral("[English]\n[Second]\nStr1=Zwei\n"));
        if (c.system)
            WriteText(dir.filePath("System.ini"), QString::fromUtf8(c.system));
        LanguageTables t(dir.path());
        t.Start();
        EXPECT_EQ(t.UiLanguageIndex(), c.index) << (c.system ? c.system : "none");
        const QString after = ReadText(t.systemFile());
        const QString want = QString::fromUtf8(c.fileAfter ? c.fileAfter : c.system);
        EXPECT_EQ(after.simplified().remove(' '), want.simplified().remove(' '))
            << (c.system ? c.system : "none");
    }
}

TEST(LanguageTables, PickingTheLanguageInUseWritesNothing)
{
    QTemporaryDir dir;
    WriteText(dir.filePath("Languages.ini"), QStringLiteral("[English]\n[Second]\nStr1=Zwei\n"));
    WriteText(dir.filePath("System.ini"), QStringLiteral("; kept as written\n[SYSTEM]\nUI=1\n"));
    LanguageTables t(dir.path());
    t.Start();
    ASSERT_EQ(t.UiLanguageIndex(), 1);
    EXPECT_FALSE(t.SelectLanguage(1));
    EXPECT_FALSE(t.SelectLanguage(2)); // not in the list
    EXPECT_EQ(ReadText(t.systemFile()), "; kept as written\n[SYSTEM]\nUI=1\n");
    EXPECT_EQ(t.String(1), "Zwei");
}

TEST(LanguageTables, SectionNamesAreReadInFileOrderUpToTheListCapacity)
{
    QTemporaryDir dir;
    QString text;
    QStringList names;
    // 20 names of 60 characters: 61 each with its terminator, 16 fit in 1024.
    for (int i = 0; i < 20; ++i) {
        QString name = QStringLiteral("%1").arg(19 - i, 2, 10, QLatin1Char('0'));
        name += QString(58, QLatin1Char('a' + i % 26));
        names.append(name);
        text += QStringLiteral("[%1]\nStr1=%2\n").arg(name).arg(i);
    }
    WriteText(dir.filePath("Languages.ini"), text);
    LanguageTables t(dir.path());
    t.Start();
    EXPECT_EQ(t.LanguageNames(), names.mid(0, 16));
}
