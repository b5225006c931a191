#include "app/Application.h"

#include <QMessageBox>

#include <exception>

namespace zevir {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Zevir2"));
    setDesktopFileName(QStringLiteral("zevir2"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
    return false;
}

void Application::ShowException(const QString& text)
{
    QMessageBox::critical(activeWindow(), applicationName(), text);
}

} // namespace zevir
