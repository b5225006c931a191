#include "cli/PushFile.h"

#include <QFile>
#include <QString>

#include <algorithm>

#include "persistence/ProjectStore.h"
#include "persistence/SettingFile.h"

namespace zevir::cli {

std::optional<PushFile> PushFile::Read(const std::string& path, std::string& error)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read " + path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    const QByteArray content = file.read(ProjectStore::MaxProjectBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = "cannot read " + path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }

    PushFile pushed;
    pushed.path = path;
    const QByteArray start = content.left(64).trimmed();
    const bool looksLikeJson = start.startsWith('{');
    if (ProjectStore::IsProjectPath(QString::fromLocal8Bit(path.c_str())) || looksLikeJson) {
        if (content.size() > ProjectStore::MaxProjectBytes) {
            error = path + ": refused: too large for a project file";
            return std::nullopt;
        }
        ProjectReadResult read = DecodeProject(content);
        if (!read.project) {
            error = path + ": refused: " + read.error.message();
            return std::nullopt;
        }
        pushed.project = std::move(read.project);
        return pushed;
    }
    // Every setting file the tool writes starts with its header; Load Setting
    // itself takes any header, but a file without it was not written as one.
    const bool header = content.size() >= 6 &&
                        std::equal(SettingFileHeader.begin(), SettingFileHeader.begin() + 6,
                                   reinterpret_cast<const std::uint8_t*>(content.constData()));
    if (!header) {
        error = path + ": refused: neither a setting file (.pxw) nor a project file (.zevir2)";
        return std::nullopt;
    }
    return pushed;
}

} // namespace zevir::cli
