// zevir2: the window of the tool. One copy runs at a time; a second one ends
// at once, quietly.
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include <exception>
#include <memory>

#include "app/Application.h"
#include "app/SingleInstance.h"
#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "core/Tool.h"
#include "link/HidApiBackend.h"
#include "sim/SimulatorBackend.h"

int main(int argc, char** argv)
{
    zevir::Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/zevir2.svg")));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Set-up tool for the Zuroza video processor box."));
    parser.addHelpOption();
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Work with the built-in box simulator (four 1920x1080 channels)."));
    const QCommandLineOption service(QStringLiteral("service"),
                                     QStringLiteral("Show the register page for service staff."));
    // Renders the window into a PNG file once it is up, then ends.
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(),
                                  QStringLiteral("file"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(simulate);
    parser.addOption(service);
    parser.addOption(screenshot);
    parser.process(app);

    zevir::SingleInstance instance;
    if (!instance.TryAcquire())
        return 0;

    try {
        std::unique_ptr<zevir::HidBackend> backend;
        if (parser.isSet(simulate))
            backend = std::make_unique<zevir::SimulatorBackend>();
        else
            backend = std::make_unique<zevir::HidApiBackend>();
        zevir::Tool tool(std::move(backend));
        zevir::LanguageTables languages(QCoreApplication::applicationDirPath());
        zevir::TMainForm form(tool, languages);
        if (parser.isSet(service))
            form.ShowServicePage();
        form.show();
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(0, &form, [&form, file] {
                if (!form.SaveScreenshot(file))
                    qWarning("cannot write %s", qPrintable(file));
                form.close();
            });
        }
        app.exec();
    } catch (const std::exception& e) {
        zevir::Application::ShowException(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
