// The log in a small window of its own: the lines the off-screen memo holds,
// kept up to date, to read, select and copy.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace zevir {

class LogWindow : public QDialog {
    Q_OBJECT
  public:
    // source: the memo whose text this window shows.
    LogWindow(QPlainTextEdit* source, QWidget* parent);

    QPlainTextEdit* Text;

  private:
    void Follow();

    QPlainTextEdit* source_;
};

} // namespace zevir
