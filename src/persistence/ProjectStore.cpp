#include "persistence/ProjectStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "persistence/ProjectFile.h"

namespace zevir {

bool ProjectStore::IsProjectPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("zevir2"), Qt::CaseInsensitive) == 0;
}

bool ProjectStore::SaveProject(const QString& path)
{
    const QByteArray content = EncodeProject(ProjectFromState(ctx_.state));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        ctx_.ui().ShowError("Cannot write \"" + path.toStdString() +
                            "\": " + file.errorString().toStdString());
        return false;
    }
    return true;
}

bool ProjectStore::LoadProject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ctx_.ui().ShowError("Cannot open \"" + path.toStdString() +
                            "\": " + file.errorString().toStdString());
        return false;
    }
    const QByteArray content = file.read(MaxProjectBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        ctx_.ui().ShowError("Cannot read \"" + path.toStdString() +
                            "\": " + file.errorString().toStdString());
        return false;
    }
    if (content.size() > MaxProjectBytes) {
        ctx_.ui().ShowError("\"" + path.toStdString() +
                            "\" cannot be loaded: it is too large for a project file");
        return false;
    }
    const ProjectReadResult read = DecodeProject(content);
    if (!read.project) {
        ctx_.ui().ShowError("\"" + path.toStdString() +
                            "\" cannot be loaded: " + read.error.message());
        return false;
    }
    return push_.Apply(*read.project, path.toStdString());
}

} // namespace zevir
