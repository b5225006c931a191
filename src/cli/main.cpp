// zevir2-cli: the tool's computations without a box, and the box commands.
#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/AlignCommand.h"
#include "cli/BoxCommand.h"
#include "cli/BoxOptions.h"
#include "cli/CommandLine.h"
#include "cli/MeshCommand.h"
#include "cli/MpcdiCommands.h"
#include "cli/QuietStderr.h"
#include "cli/RenderCommand.h"

namespace {

using namespace zevir::cli;

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "zevir2-cli: %s\nTry 'zevir2-cli --help'.\n", message.c_str());
    return ExitUsage;
}

int Finish(const CommandResult& result)
{
    if (!result.warning.empty())
        std::fprintf(stderr, "zevir2-cli: warning: %s\n", result.warning.c_str());
    if (result.status == ExitUsage)
        return UsageError(result.error);
    if (result.status != ExitOk)
        std::fprintf(stderr, "zevir2-cli: %s\n", result.error.c_str());
    return result.status;
}

// The commands that word their own output: stdout, stderr, then the status.
template <typename Result> int Printed(const Result& result)
{
    std::fputs(result.out.c_str(), stdout);
    std::fputs(result.err.c_str(), stderr);
    return result.status;
}

int RunBoxMain(const std::vector<std::string>& args, char* program)
{
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QCoreApplication app(appArgc, appArgv);
    BoxEnvironment env;
    if (::isatty(STDERR_FILENO) == 1)
        env.progress = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // The box commands answer refusals themselves: as JSON when it was asked for.
    return Printed(RunBoxCommand(args, env));
}

int RunRenderMain(const RenderOptions& o, char* program)
{
    // The patterns draw text: a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QGuiApplication app(appArgc, appArgv);
    // The pattern may be the user's image: the command's own line alone.
    const CommandResult result = [&o] {
        const QuietStderr quiet;
        return RunRender(o);
    }();
    return Finish(result);
}

int RunMpcdiMain(const std::string& word, const ImportOptions& import,
                 const ExportOptions& exporting, char* program)
{
    // Reading and writing the alpha maps' PNG needs no display.
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QCoreApplication app(appArgc, appArgv);
    return Printed(word == "import" ? RunImport(import) : RunExport(exporting));
}

int RunAlignMain(const std::string& word, const AlignOptions& o, char* program)
{
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QCoreApplication app(appArgc, appArgv);
    std::string report;
    // The captures are the user's images: the command's own line alone.
    const CommandResult result = [&] {
        const QuietStderr quiet;
        return word == "align patterns" ? RunAlignPatterns(o) : RunAlignSolve(o, &report);
    }();
    if (result.status == ExitOk)
        std::fputs(report.c_str(), stdout);
    return Finish(result);
}

// Qt's and its image plugins' own warnings ("libpng error: ...") are not the
// program's: every failure is the one line the command prints.
void QuietQt(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietQt);
    // Every command defines its words and options on the one command line and
    // is run below by its word or family. A new command is an options struct,
    // a DefineX(line, options) that adds its Command rows (a word under
    // another, "align solve", follows a row for "align" that gives only
    // `incomplete`), one call here and one line below that runs it.
    CommandLine line;
    MeshOptions mesh;
    RenderOptions render;
    BoxOptions box;
    AlignOptions align;
    DefineMesh(line, mesh);
    DefineRender(line, render);
    DefineAlign(line, align);
    DefineBoxCommands(line, box);
    ImportOptions import;
    ExportOptions exporting;
    DefineMpcdi(line, import, exporting);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine::Parsed parsed = line.Parse(args);
    if (parsed.help) {
        std::fputs(line.Help().c_str(), stdout);
        return ExitOk;
    }
    if (parsed.family == "box")
        return RunBoxMain(args, argv[0]);
    if (!parsed.error.empty())
        return UsageError(parsed.error);
    if (parsed.word == "mesh")
        return Finish(RunMesh(mesh));
    if (parsed.word == "render")
        return RunRenderMain(render, argv[0]);
    if (parsed.family == "mpcdi")
        return RunMpcdiMain(parsed.word, import, exporting, argv[0]);
    if (parsed.word == "align patterns" || parsed.word == "align solve")
        return RunAlignMain(parsed.word, align, argv[0]);
    return UsageError("unknown command '" + parsed.word + "'");
}
