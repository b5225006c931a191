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

MpcdiStore::Loaded MpcdiStore::Read(const QString& path, const Project& base,
                                    const MpcdiSteps& steps)
{
    Loaded out;
    const std::string name = "\"" + path.toStdString() + "\"";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = "Cannot open " + name + ": " + file.errorString().toStdString();
        return out;
    }
    const QByteArray bytes = file.read(MaxArchiveBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxArchiveBytes) {
        out.error = name + " cannot be loaded: " +
                    (bytes.size() > MaxArchiveBytes ? std::string("it is too large")
                                                    : file.errorString().toStdString());
        return out;
    }
    // One step for the file, then one per region decoded and one per region fitted.
    int regions = 0;
    const MpcdiSteps decoded = [&](int done, int total) {
        regions = total;
        return !steps || steps(1 + done, 1 + 2 * total);
    };
    std::string error;
    const auto content = ReadMpcdi({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size())},
                                   {}, error, decoded);
    if (!content) {
        if (steps && error == "stopped")
            return out;
        out.error = name + " cannot be loaded: " + error;
        return out;
    }
    const MpcdiSteps fitted = [&](int done, int) {
        return !steps || steps(1 + regions + done, 1 + 2 * regions);
    };
    MpcdiImport import = FitMpcdi(*content, {}, base, fitted);
    if (!import.stopped)
        out.import = std::move(import);
    return out;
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
    const bool loaded =
        push_.Apply(RebaseMpcdi(import, ProjectFromState(ctx_.state)), path.toStdString());
    PushChangedWarps(ctx_.state, before);
    return loaded;
}

MpcdiStore::Channels MpcdiStore::ToSave() const
{
    const ToolState& s = ctx_.state;
    Channels out{ProjectFromState(s), {}};
    out.chosen = ChannelsWithResolution(out.project);
    if (s.connected())
        for (int ch = 0; ch < ChannelCount; ++ch)
            out.chosen[static_cast<std::size_t>(ch)] =
                out.chosen[static_cast<std::size_t>(ch)] && (s.ActiveChannelMask & (1u << ch)) != 0;
    return out;
}

std::optional<std::string> MpcdiStore::Write(const QString& path, const Channels& channels,
                                             const MpcdiSteps& steps)
{
    const std::string name = "\"" + path.toStdString() + "\"";
    // One step per channel, one for the archive.
    int made = 0;
    const MpcdiExportSteps channelMade = [&](int done, int total) {
        made = total;
        return !steps || steps(done, total + 1);
    };
    std::string error;
    const auto archive = ExportMpcdi(channels.project, channels.chosen, error, channelMade);
    if (!archive)
        return error == "stopped" ? error : "Cannot write " + name + ": " + error;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(archive->data()),
                   static_cast<qint64>(archive->size())) != static_cast<qint64>(archive->size())) {
        return "Cannot write " + name + ": " + file.errorString().toStdString();
    }
    // The last moment at which the old file can still stay as it was.
    if (steps && !steps(made, made + 1)) {
        file.cancelWriting();
        return std::string("stopped");
    }
    if (!file.commit())
        return "Cannot write " + name + ": " + file.errorString().toStdString();
    return std::nullopt;
}

} // namespace zevir
