#include "cli/RenderCommand.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

#include <string_view>

#include "persistence/MeshExport.h"
#include "persistence/SettingFile.h"
#include "render/FrameBuilder.h"
#include "render/FrameRenderer.h"
#include "render/InputPicture.h"
#include "render/Overlays.h"

namespace zevir::cli {

namespace {

CommandResult Usage(const std::string& message)
{
    return {ExitUsage, message, {}};
}

CommandResult Failure(int channel, const std::string& cause)
{
    return {ExitFailure,
            "channel " + std::to_string(channel) + " (CH " + std::to_string(channel + 1) +
                "): " + cause,
            {}};
}

QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str());
}

// The image format from the output name's suffix; PNG unless it names another one Qt writes.
QByteArray FormatFor(const QString& path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix))
        return suffix;
    return QByteArrayLiteral("png");
}

} // namespace

CommandResult RunRender(const std::vector<std::string>& args)
{
    std::string input, output, pattern = "grid";
    int channel = -1;
    unsigned overlays = overlay::None;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--channel" || arg == "--out" || arg == "--pattern" || arg == "--overlay") {
            if (i + 1 >= args.size())
                return Usage(std::string(arg) + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--out") {
                output = value;
            } else if (arg == "--pattern") {
                pattern = value;
            } else if (arg == "--overlay") {
                std::string error;
                const auto parsed = ParseOverlays(value, &error);
                if (!parsed)
                    return Usage(error);
                overlays = *parsed;
            } else if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
                channel = value[0] - '0';
            } else {
                return Usage("--channel must be 0, 1, 2 or 3 (channel 0 is CH 1), not '" + value +
                             "'");
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option '" + std::string(arg) + "'");
        } else if (input.empty()) {
            input = arg;
        } else {
            return Usage("more than one input file");
        }
    }
    if (input.empty())
        return Usage("render needs a setting file");
    if (channel < 0)
        return Usage("render needs --channel N");
    if (output.empty())
        return Usage("render needs --out OUT.png");

    QFile file(Local(input));
    if (!file.open(QIODevice::ReadOnly))
        return Failure(channel, "cannot read " + input + ": " + file.errorString().toStdString());
    // Only the first 9440 bytes are ever used.
    const QByteArray data = file.read(static_cast<qint64>(SettingFileSize));
    if (file.error() != QFileDevice::NoError)
        return Failure(channel, "cannot read " + input + ": " + file.errorString().toStdString());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const ChannelLoadResult loaded =
        LoadChannelFromFile({bytes, static_cast<std::size_t>(data.size())}, channel);
    if (!loaded.ok())
        return Failure(channel, loaded.error);

    InputPicture picture;
    if (pattern == "checker") {
        picture.SetPattern(InputPicture::Kind::Checker);
    } else if (pattern != "grid") {
        QString error;
        if (!picture.LoadImage(Local(pattern), &error))
            return Failure(channel, error.toStdString());
    }

    FrameBuilder frames;
    const ChannelFrame frame = frames.Build(*loaded.state, channel);
    if (!frame.drawable())
        return Failure(channel, frame.problem.toStdString());
    const QImage image = RenderFrame(frame, picture, overlays);
    if (image.isNull())
        return Failure(channel, "the picture could not be drawn");

    // QSaveFile writes beside the target and renames on commit, so a failed
    // run never leaves a partial output file.
    const QString target = Local(output);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return Failure(channel, "cannot write " + output + ": " + out.errorString().toStdString());
    QImageWriter writer(&out, FormatFor(target));
    if (!writer.write(image)) {
        out.cancelWriting();
        return Failure(channel,
                       "cannot write " + output + ": " + writer.errorString().toStdString());
    }
    if (!out.commit())
        return Failure(channel, "cannot write " + output + ": " + out.errorString().toStdString());

    CommandResult done;
    if (loaded.recordBytes < SettingRecordSize)
        done.warning = "channel " + std::to_string(channel) + " (CH " +
                       std::to_string(channel + 1) +
                       "): the file ends inside the record; the missing bytes were read as zero";
    return done;
}

} // namespace zevir::cli
