// The file `push` brings into the boxes, read and checked before any box is
// opened: a setting file (.pxw) or a project file (.zevir2), or refused.
#pragma once

#include <optional>
#include <string>

#include "persistence/ProjectFile.h"

namespace zevir::cli {

struct PushFile {
    std::string path;
    // Set for a project file; a setting file is loaded from its path.
    std::optional<Project> project;

    // Reads `path`; on refusal returns nothing and says why in one line that
    // names the file (and, for a project, the channel and field).
    static std::optional<PushFile> Read(const std::string& path, std::string& error);
};

} // namespace zevir::cli
