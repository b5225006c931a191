// Where zevir2-cli writes what it made, and what it reads from: an output
// never replaces a device node or a FIFO and never names one of the inputs;
// an input is read once, into memory, and only from a regular file or a pipe.
#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <optional>
#include <string>

class QFile;

namespace zevir::cli {

class UserFile {
  public:
    // What a file is, whatever name leads to it.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // What an input may be besides a regular file.
    enum class Source {
        FileOrPipe, // a pipe serves: the file the user names on the command line
        FileOnly,   // the files a command finds by name in a folder
    };

    // Writes `content` to `path`: a regular file (or a new one) by a rename
    // once it is complete, so that a failure leaves the old file as it was;
    // anything else (a device, a FIFO, standard output) in place. On failure
    // returns false and says why in one line that names `path`.
    static bool Write(const std::string& path, const QByteArray& content, std::string& error);

    // Writes `content` to a new file beside `path` and renames it to `path`,
    // whatever `path` was: a symbolic link there is replaced, never followed.
    static bool Replace(const std::string& path, const QByteArray& content, std::string& error);

    // Whether both names lead to one file (by its identity, not its name).
    static bool SameFile(const std::string& a, const std::string& b);

    // The identity of the file `path` leads to, if there is one.
    static std::optional<Identity> IdentityOf(const std::string& path);

    // Reads at most `limit` bytes of `path`, once; false with a reason that names it.
    // A FIFO is waited for as any reader of it waits, unless `source` is FileOnly,
    // which takes regular files alone and never waits.
    static bool Read(const std::string& path, qint64 limit, QByteArray& content, std::string& error,
                     Source source = Source::FileOrPipe, Identity* identity = nullptr);

    // Opens the regular file `path` into `file` without waiting on whatever
    // else it is, and refuses it when it is not one or holds more than `limit`
    // bytes; the checks are made on the open file, not on its name.
    static bool OpenRegular(const std::string& path, qint64 limit, QFile& file, std::string& error,
                            Identity* identity = nullptr);
};

} // namespace zevir::cli
