// The list of every key of the window (F1): where it works, the keys, and
// what they do, in the words of the current language where it has them.
#pragma once

#include <QDialog>

class QTableWidget;

namespace zevir {

class LanguageTables;
class TMainForm;

class HelpDialog : public QDialog {
    Q_OBJECT
  public:
    explicit HelpDialog(TMainForm& form);

    // Fills the list afresh (the language may have changed since).
    void Refresh(const LanguageTables& words);

    QTableWidget* KeyList;

  private:
    TMainForm& form_;
};

} // namespace zevir
