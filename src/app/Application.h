// The application object. An exception that escapes an event handler is
// shown in an error box and the event loop goes on.
#pragma once

#include <QApplication>

namespace zevir {

class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard error box.
    static void ShowException(const QString& text);
};

} // namespace zevir
