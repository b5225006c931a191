// Save Setting and Load Setting for project files (.zevir2): the whole rig
// of four channels, read and checked completely before anything changes.
#pragma once

#include <QString>

#include "link/Context.h"
#include "persistence/ProjectPush.h"

namespace zevir {

class ProjectStore {
  public:
    // A project of four channels is some hundred kilobytes; anything far
    // larger is not one.
    static constexpr qint64 MaxProjectBytes = 16 * 1024 * 1024;

    ProjectStore(Context& context, ProjectPush& push)
        : ctx_(context)
        , push_(push)
    {
    }

    // Whether a path names a project file (by its suffix) rather than a setting file.
    static bool IsProjectPath(const QString& path);

    // Writes atomically; returns false after showing the error.
    bool SaveProject(const QString& path);
    // A refused or unreadable file is shown as an error and changes nothing.
    bool LoadProject(const QString& path);

  private:
    Context& ctx_;
    ProjectPush& push_;
};

} // namespace zevir
