// Puts the active language on the window: every control bound to a
// UiStringTable entry gets that entry as its caption and the language's font
// family. Only the exact control kinds below are bound, never subclasses.
#pragma once

class QWidget;

namespace zevir {

class LanguageTables;

class LanguageApplier {
  public:
    static void ApplyLanguage(QWidget* window, const LanguageTables& tables);
};

} // namespace zevir
