#include "persistence/MpcdiStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

#include "persistence/MpcdiExport.h"
#include "persistence/ProjectFile.h"
#include "warp/GridModes.h"
#include "warp/UndoStore.h"

namespace zevir {

namespace {

std::string Pixels(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

} // namespace

bool MpcdiStore::IsMpcdiPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("mpcdi"), Qt::CaseInsensitive) == 0;
}

std::optional<MpcdiImport> MpcdiStore::Prepare(const QString& path)
{
    const std::string name = "\"" + path.toStdString() + "\"";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ctx_.ui().ShowError("Cannot open " + name + ": " + file.errorString().toStdString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(MaxArchiveBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxArchiveBytes) {
        ctx_.ui().ShowError(name + " cannot be loaded: " +
                            (bytes.size() > MaxArchiveBytes ? std::string("it is too large")
                                                            : file.errorString().toStdString()));
        return std::nullopt;
    }
    std::string error;
    const auto content = ReadMpcdi({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size())},
                                   {}, error);
    if (!content) {
        ctx_.ui().ShowError(name + " cannot be loaded: " + error);
        return std::nullopt;
    }
    return FitMpcdi(*content, {}, ProjectFromState(ctx_.state));
}

std::string MpcdiStore::Summary(const MpcdiImport& import)
{
    std::string text;
    for (const MpcdiChannelFit& f : import.fits) {
        const WarpResidual& r = f.fit.residual;
        text += "CH " + std::to_string(f.channel + 1) + " from region \"" + f.region + "\" (" +
                std::to_string(f.fit.outputWidth) + "x" + std::to_string(f.fit.outputHeight) +
                ", " + GridModeCaption(static_cast<int>(f.fit.mode)) + "): ";
        text += f.fit.computed
                    ? "rms " + Pixels(r.rms) + " px, max " + Pixels(r.max) + " px at (" +
                          std::to_string(r.maxAtX) + ", " + std::to_string(r.maxAtY) + ")\n"
                    : "the warp cannot be computed for this output\n";
    }
    for (const std::string& w : import.warnings)
        text += "Note: " + w + "\n";
    text += "\nLoad these channels and send them to the box?";
    return text;
}

bool MpcdiStore::Apply(const MpcdiImport& import, const QString& path)
{
    // Each channel whose warp the file replaces can take it back with one undo.
    const WarpSnapshots before = TakeWarpSnapshots(ctx_.state);
    const bool loaded = push_.Apply(import.project, path.toStdString());
    PushChangedWarps(ctx_.state, before);
    return loaded;
}

bool MpcdiStore::Save(const QString& path)
{
    const ToolState& s = ctx_.state;
    const Project project = ProjectFromState(s);
    std::array<bool, ChannelCount> channels = ChannelsWithResolution(project);
    if (s.connected())
        for (int ch = 0; ch < ChannelCount; ++ch)
            channels[static_cast<std::size_t>(ch)] =
                channels[static_cast<std::size_t>(ch)] && (s.ActiveChannelMask & (1u << ch)) != 0;
    std::string error;
    const auto archive = ExportMpcdi(project, channels, error);
    QSaveFile file(path);
    if (!archive) {
        ctx_.ui().ShowError("Cannot write \"" + path.toStdString() + "\": " + error);
        return false;
    }
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(archive->data()),
                   static_cast<qint64>(archive->size())) != static_cast<qint64>(archive->size()) ||
        !file.commit()) {
        ctx_.ui().ShowError("Cannot write \"" + path.toStdString() +
                            "\": " + file.errorString().toStdString());
        return false;
    }
    return true;
}

} // namespace zevir
