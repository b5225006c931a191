#include "cli/AlignManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "cli/CommandLine.h"

namespace zevir::cli {

namespace {

constexpr const char* FormatName = "zevir2-align-patterns";
constexpr int FormatVersion = 1;
constexpr int MaxFrames = 4 * 128;

} // namespace

QByteArray EncodeManifest(const AlignManifest& manifest)
{
    QJsonObject root;
    root["format"] = FormatName;
    root["version"] = FormatVersion;
    root["input"] =
        QJsonObject{{"width", manifest.input.width()}, {"height", manifest.input.height()}};
    root["show"] =
        "Each frame full-screen, unscaled, on the display output that feeds its channel, "
        "at the input resolution above. While capturing, every channel of the box is on the "
        "identity warp with edge blending, uniformity and the test pattern off and the video "
        "wall at its defaults; the channels not being captured show black. Keep the camera and "
        "its exposure fixed for all frames and store each photo as captures/<file>.";
    QJsonArray frames;
    for (const ManifestFrame& f : manifest.frames)
        frames.append(QJsonObject{{"file", QString::fromStdString(f.file)},
                                  {"channel", f.channel},
                                  {"frame", QString::fromStdString(f.frame)}});
    root["frames"] = frames;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool DecodeManifest(const QByteArray& json, AlignManifest& manifest, std::string& error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (!doc.isObject()) {
        error = "manifest.json is not a JSON object";
        return false;
    }
    const QJsonObject root = doc.object();
    if (root["format"].toString() != FormatName) {
        error = "manifest.json is not a manifest of align patterns";
        return false;
    }
    if (root["version"].toInt(-1) != FormatVersion) {
        error = "manifest.json has a version this tool does not read";
        return false;
    }
    const QJsonObject input = root["input"].toObject();
    const int w = input["width"].toInt(0), h = input["height"].toInt(0);
    if (w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = "manifest.json: the input resolution must lie within 64x64..8192x8192";
        return false;
    }
    manifest.input = QSize(w, h);
    const QJsonArray frames = root["frames"].toArray();
    if (frames.isEmpty() || frames.size() > MaxFrames) {
        error = "manifest.json: the list of frames is empty or too long";
        return false;
    }
    // A capture's name stays inside captures/: letters, digits, '-', '_' and one suffix.
    static const QRegularExpression safeName("^[A-Za-z0-9_-]{1,64}\\.(png|jpg|jpeg)$",
                                             QRegularExpression::CaseInsensitiveOption);
    manifest.frames.clear();
    for (const QJsonValue& v : frames) {
        const QJsonObject o = v.toObject();
        ManifestFrame f;
        const QString file = o["file"].toString();
        f.channel = o["channel"].toInt(-1);
        f.frame = o["frame"].toString().toStdString();
        if (!safeName.match(file).hasMatch()) {
            // Shown whole, or by its length where it would not fit a line.
            const std::string name = file.toStdString();
            error = "manifest.json: frame file name " +
                    (name.size() <= 256 ? Quoted(name)
                                        : "of " + std::to_string(name.size()) + " bytes") +
                    " is not a plain image file name";
            return false;
        }
        if (f.channel < 0 || f.channel > 3) {
            error = "manifest.json: frame " + file.toStdString() + " has no channel 0..3";
            return false;
        }
        f.file = file.toStdString();
        manifest.frames.push_back(f);
    }
    return true;
}

} // namespace zevir::cli
