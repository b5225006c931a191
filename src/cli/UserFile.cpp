#include "cli/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace zevir::cli {

namespace {

QString Local(const std::string& path)
{
    return QString::fromLocal8Bit(path.c_str());
}

std::string CannotRead(const std::string& path, const std::string& why)
{
    return "cannot read " + path + ": " + why;
}

// Opens `path` for reading and checks what it is on the open descriptor, so
// that a name swapped meanwhile cannot slip past. Without pipes the open does
// not wait for a FIFO's writer. Returns the descriptor, or -1 with `error` set.
int OpenChecked(const std::string& path, UserFile::Source source, struct stat& info,
                std::string& error)
{
    const bool pipes = source == UserFile::Source::FileOrPipe;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (pipes ? 0 : O_NONBLOCK));
    if (fd < 0) {
        error = CannotRead(path, std::strerror(errno));
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        error = CannotRead(path, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    const bool taken = S_ISREG(info.st_mode) || (pipes && S_ISFIFO(info.st_mode));
    if (!taken) {
        error = CannotRead(path, pipes ? "not a regular file or a pipe" : "not a regular file");
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool UserFile::Write(const std::string& path, const QByteArray& content, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const bool inPlace =
        !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
    if (inPlace) {
        // Renaming over a device or a FIFO would replace the node itself.
        QFile out(Local(path));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            out.write(content) != content.size()) {
            error = "cannot write " + path + ": " + out.errorString().toStdString();
            return false;
        }
        out.close();
        if (out.error() != QFileDevice::NoError) {
            error = "cannot write " + path + ": " + out.errorString().toStdString();
            return false;
        }
        return true;
    }
    // QSaveFile writes beside the target and renames on commit, so a failed
    // run never leaves a partial output file.
    QSaveFile out(Local(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        error = "cannot write " + path + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

bool UserFile::Replace(const std::string& path, const QByteArray& content, std::string& error)
{
    // QSaveFile would follow a symbolic link at `path` and write where it
    // leads; a rename replaces the link itself.
    const QFileInfo target(Local(path));
    QTemporaryFile temp(
        QDir(target.path())
            .filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open() || temp.write(content) != content.size() || !temp.flush()) {
        error = "cannot write " + path + ": " + temp.errorString().toStdString();
        return false;
    }
    if (::rename(QFile::encodeName(temp.fileName()).constData(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool UserFile::SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

std::optional<UserFile::Identity> UserFile::IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

bool UserFile::Read(const std::string& path, qint64 limit, QByteArray& content, std::string& error,
                    Source source, Identity* identity)
{
    struct stat info {};
    const int fd = OpenChecked(path, source, info, error);
    if (fd < 0)
        return false;
    if (identity)
        *identity = {info.st_dev, info.st_ino};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = CannotRead(path, file.errorString().toStdString());
        return false;
    }
    // A pipe gives its bytes in pieces: read until the end or the limit.
    content.clear();
    while (content.size() < limit) {
        const QByteArray piece = file.read(limit - content.size());
        if (file.error() != QFileDevice::NoError) {
            error = CannotRead(path, file.errorString().toStdString());
            return false;
        }
        if (piece.isEmpty())
            break;
        content += piece;
    }
    return true;
}

bool UserFile::OpenRegular(const std::string& path, qint64 limit, QFile& file, std::string& error,
                           Identity* identity)
{
    struct stat info {};
    const int fd = OpenChecked(path, Source::FileOnly, info, error);
    if (fd < 0)
        return false;
    if (info.st_size > limit) {
        ::close(fd);
        error = CannotRead(path, "larger than " + std::to_string(limit) + " bytes");
        return false;
    }
    if (identity)
        *identity = {info.st_dev, info.st_ino};
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = CannotRead(path, file.errorString().toStdString());
        return false;
    }
    return true;
}

} // namespace zevir::cli
