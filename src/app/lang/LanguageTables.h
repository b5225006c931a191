// The numbered interface strings: the built-in English table, the language
// sections of "Languages.ini" and the chosen language in "System.ini", both
// kept beside the program file.
#pragma once

#include <QString>
#include <QStringList>

namespace zevir {

class LanguageTables {
  public:
    static constexpr int StringCount = 86;
    static constexpr int MaxStringLength = 63;
    static constexpr int MaxFontLength = 127;
    // Characters for all section names, each with its terminator, plus a final one.
    static constexpr int SectionNamesCapacity = 1024;
    static constexpr int NoIndex = 65535;

    // directory: where the two INI files live (the program's directory in the tool).
    explicit LanguageTables(QString directory);

    QString languageFile() const;
    QString systemFile() const;

    // Built-in English string n (1..86); empty outside that range.
    static QString BuiltInString(int n);

    // Start-up: writes the English section when the language file is missing,
    // then fills the lists, picks the stored language and loads it.
    void Start();

    void WriteEnglishSection();
    void FillDefaultStrings();
    void ReadLanguageNames();
    int ReadUiLanguageIndex();
    void LoadLanguage(int index);
    void WriteUiLanguageIndex();

    // The operator picked a language; returns false (and touches nothing)
    // when it is the one already in use or not in the list.
    bool SelectLanguage(int index);

    // Entry n of the active table; empty outside 0..86.
    QString String(int n) const;

    const QStringList& DefaultUiStrings() const { return defaultUiStrings_; }
    const QStringList& LanguageNames() const { return languageNames_; }
    const QStringList& UiStringTable() const { return uiStringTable_; }
    int UiLanguageIndex() const { return uiLanguageIndex_; }
    const QString& LanguageFont() const { return languageFont_; }

  private:
    QString directory_;
    QStringList defaultUiStrings_;
    QStringList languageNames_;
    QStringList uiStringTable_;
    int uiLanguageIndex_ = 0;
    QString languageFont_;
};

} // namespace zevir
