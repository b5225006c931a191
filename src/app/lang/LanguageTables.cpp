#include "app/lang/LanguageTables.h"

#include <array>
#include <list>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Narrow strings only, stored as UTF-8, so no wide conversion library is
// needed; this unit also instantiates the templates, so nothing is linked.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace zevir {

namespace {

constexpr std::array<const char*, LanguageTables::StringCount> kEnglish = {
    "Warp Adjust", // 1
    "Mode",
    "Adjust Point Select",
    "Show Cursor",
    "Change Step", // 5
    "Pattern",
    "Off",
    "White",
    "Red",
    "Green", // 10
    "Blue",
    "Cyan",
    "Magenta",
    "Yellow",
    "Reset", // 15
    "Undo",
    "Save to Box",
    "Edge Blend 1",
    "Marker Enable",
    "Edge", // 20
    "Left",
    "Right",
    "Top",
    "Bottom",
    "GAMMA", // 25
    "Transition",
    "Gain",
    "Offset",
    "Shift",
    "Leftt", // 30
    "Right",
    "Top",
    "Bottom",
    "Corner",
    "Top Left", // 35
    "Top Right",
    "Bottom Left",
    "Bottom Right",
    "Edge Blend 2",
    "Offset", // 40
    "Transition",
    "Red",
    "Green",
    "Blue",
    "Non-transition", // 45
    "Red",
    "Green",
    "Blue",
    "Color",
    "Gain", // 50
    "Red",
    "Green",
    "Blue",
    "Offset",
    "Red", // 55
    "Green",
    "Blue",
    "Uniformity",
    "Gain",
    "Offset", // 60
    "Update",
    "Reset",
    "Enable",
    "Auto Update",
    "Video Wall", // 65
    "Zoom",
    "Horizontal Zoom",
    "Vertical Zoom",
    "Pan",
    "Horizontal Pan", // 70
    "Vertical Pan",
    "OverLap",
    "Reset",
    "Left Edge",
    "Right Edge", // 75
    "Top Edge",
    "Bottom Edge",
    "Connect",
    "DisConnect",
    "Save Setting", // 80
    "Load Setting",
    "Output Mode :",
    "Input Mode :",
    "ProFile",
    "Load", // 85
    "Save",
};

const QString kPlaceholder = QStringLiteral("   ");
const QString kEnglishSection = QStringLiteral("English");
const QString kDefaultFont = QStringLiteral("Segoe UI");
constexpr const char* kSystemSection = "SYSTEM";
constexpr const char* kUiKey = "UI";

QByteArray Utf8Path(const QString& path)
{
    return QFile::encodeName(path);
}

void PrepareIni(CSimpleIniA& ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetQuotes(true);
}

// Loads the file if it is there; a missing or unreadable file reads as empty.
bool LoadIni(CSimpleIniA& ini, const QString& path)
{
    PrepareIni(ini);
    return ini.LoadFile(Utf8Path(path).constData()) >= 0;
}

void SaveIni(CSimpleIniA& ini, const QString& path)
{
    // Write errors (read-only directory, no space) leave the file as it was.
    ini.SaveFile(Utf8Path(path).constData(), false);
}

// Cuts at `limit` UTF-16 units without splitting a surrogate pair.
QString Cut(QString text, int limit)
{
    if (text.size() > limit) {
        int n = limit;
        if (n > 0 && text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    return text;
}

// Reads the leading integer of a profile value as profile readers do:
// optional sign, then decimal digits; anything else gives 0.
int LeadingInt(const char* text)
{
    const QByteArray value = QByteArray(text).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > 0x7FFFFFFFLL)
            return 0;
    }
    return static_cast<int>(negative ? -n : n);
}

} // namespace

LanguageTables::LanguageTables(QString directory)
    : directory_(std::move(directory))
{
    FillDefaultStrings();
    uiStringTable_ = defaultUiStrings_;
    languageNames_ = QStringList{kEnglishSection};
    languageFont_ = kDefaultFont;
}

QString LanguageTables::languageFile() const
{
    return QDir(directory_).filePath(QStringLiteral("Languages.ini"));
}

QString LanguageTables::systemFile() const
{
    return QDir(directory_).filePath(QStringLiteral("System.ini"));
}

QString LanguageTables::BuiltInString(int n)
{
    if (n < 1 || n > StringCount)
        return {};
    return QString::fromUtf8(kEnglish[static_cast<std::size_t>(n - 1)]);
}

void LanguageTables::Start()
{
    if (!QFileInfo::exists(languageFile()))
        WriteEnglishSection();
    FillDefaultStrings();
    ReadLanguageNames();
    uiLanguageIndex_ = ReadUiLanguageIndex();
    LoadLanguage(uiLanguageIndex_);
}

void LanguageTables::WriteEnglishSection()
{
    CSimpleIniA ini;
    LoadIni(ini, languageFile());
    const QByteArray section = kEnglishSection.toUtf8();
    for (int n = 1; n <= StringCount; ++n) {
        const QByteArray key = QStringLiteral("Str%1").arg(n).toUtf8();
        ini.SetValue(section.constData(), key.constData(),
                     kEnglish[static_cast<std::size_t>(n - 1)]);
    }
    SaveIni(ini, languageFile());
}

void LanguageTables::FillDefaultStrings()
{
    defaultUiStrings_.clear();
    defaultUiStrings_.reserve(StringCount + 1);
    defaultUiStrings_.append(kPlaceholder);
    for (int n = 1; n <= StringCount; ++n)
        defaultUiStrings_.append(BuiltInString(n));
}

void LanguageTables::ReadLanguageNames()
{
    CSimpleIniA ini;
    QStringList names;
    if (LoadIni(ini, languageFile())) {
        std::list<CSimpleIniA::Entry> sections;
        ini.GetAllSections(sections);
        sections.sort(CSimpleIniA::Entry::LoadOrder());
        int used = 1; // the final terminator
        for (const auto& section : sections) {
            const QString name = QString::fromUtf8(section.pItem);
            if (name.isEmpty())
                continue; // keys before the first section header belong to no language
            if (used + name.size() + 1 > SectionNamesCapacity)
                break;
            used += static_cast<int>(name.size()) + 1;
            names.append(name);
        }
    }
    languageNames_ = names.isEmpty() ? QStringList{kEnglishSection} : names;
}

int LanguageTables::ReadUiLanguageIndex()
{
    CSimpleIniA ini;
    LoadIni(ini, systemFile());
    const char* value = ini.GetValue(kSystemSection, kUiKey, nullptr);
    const int index = value ? LeadingInt(value) : NoIndex;
    if (index == NoIndex) {
        ini.SetValue(kSystemSection, kUiKey, "0");
        SaveIni(ini, systemFile());
        return 0;
    }
    if (index < 0 || index >= languageNames_.size())
        return 0;
    return index;
}

void LanguageTables::LoadLanguage(int index)
{
    if (index < 0 || index >= languageNames_.size())
        index = 0;
    CSimpleIniA ini;
    LoadIni(ini, languageFile());
    const QByteArray section = languageNames_.at(index).toUtf8();

    uiStringTable_.clear();
    uiStringTable_.reserve(StringCount + 1);
    uiStringTable_.append(kPlaceholder);
    for (int n = 1; n <= StringCount; ++n) {
        const QByteArray key = QStringLiteral("Str%1").arg(n).toUtf8();
        const char* value = ini.GetValue(section.constData(), key.constData(), nullptr);
        uiStringTable_.append(value ? Cut(QString::fromUtf8(value), MaxStringLength)
                                    : defaultUiStrings_.value(n));
    }
    const char* font = ini.GetValue(section.constData(), "Font", nullptr);
    languageFont_ = font ? Cut(QString::fromUtf8(font), MaxFontLength) : kDefaultFont;
}

void LanguageTables::WriteUiLanguageIndex()
{
    CSimpleIniA ini;
    LoadIni(ini, systemFile());
    const QByteArray value = QByteArray::number(uiLanguageIndex_);
    ini.SetValue(kSystemSection, kUiKey, value.constData());
    SaveIni(ini, systemFile());
}

bool LanguageTables::SelectLanguage(int index)
{
    if (index == uiLanguageIndex_ || index < 0 || index >= languageNames_.size())
        return false;
    uiLanguageIndex_ = index;
    LoadLanguage(uiLanguageIndex_);
    WriteUiLanguageIndex();
    return true;
}

QString LanguageTables::String(int n) const
{
    if (n < 0 || n >= uiStringTable_.size())
        return {};
    return uiStringTable_.at(n);
}

} // namespace zevir
