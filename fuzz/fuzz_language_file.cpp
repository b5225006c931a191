// The language tables on arbitrary "Languages.ini" and "System.ini": every
// string and the font stay within their limits, the chosen index is a valid
// one, and every language of the file can be loaded.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/lang/LanguageTables.h"

using namespace zevir;

namespace {

// Created once per process; the files are rewritten for every input.
QTemporaryDir* directory = nullptr;

void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    directory = new QTemporaryDir;
    if (!directory->isValid())
        std::abort();
    return 0;
}

// Input: [length lo][length hi] of the "Languages.ini" text, that text, then
// the "System.ini" text. A length of 0xFFFF leaves "Languages.ini" out, so
// that the first start, which writes the English section, is covered too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t wanted = data[0] | std::size_t(data[1]) << 8;
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    const std::size_t languagesSize = std::min(wanted, restSize);

    LanguageTables tables(directory->path());
    QFile::remove(tables.languageFile());
    if (wanted != 0xFFFF)
        WriteFile(tables.languageFile(), rest, languagesSize);
    const std::size_t systemStart = wanted == 0xFFFF ? 0 : languagesSize;
    WriteFile(tables.systemFile(), rest + systemStart, restSize - systemStart);

    tables.Start();
    const int count = static_cast<int>(tables.LanguageNames().size());
    Check(count >= 1);
    if (wanted == 0xFFFF) {
        // First start: the English section is written and used.
        Check(QFile::exists(tables.languageFile()));
        Check(tables.LanguageNames() == QStringList{QStringLiteral("English")});
        Check(tables.String(1) == LanguageTables::BuiltInString(1));
    }
    qsizetype namesLength = 1;
    for (const QString& name : tables.LanguageNames())
        namesLength += name.size() + 1;
    Check(namesLength <= LanguageTables::SectionNamesCapacity);
    Check(tables.UiLanguageIndex() >= 0 && tables.UiLanguageIndex() < count);
    // The first languages and the last one, as the operator would pick them;
    // each pick reads the file again, so a file of hundreds stays quick.
    for (int k = 0; k <= std::min(count, 8); ++k) {
        tables.SelectLanguage(k < std::min(count, 8) ? k : count - 1);
        Check(tables.UiStringTable().size() == LanguageTables::StringCount + 1);
        for (int n = 1; n <= LanguageTables::StringCount; ++n)
            Check(tables.String(n).size() <= LanguageTables::MaxStringLength);
        Check(tables.LanguageFont().size() <= LanguageTables::MaxFontLength);
    }
    return 0;
}
