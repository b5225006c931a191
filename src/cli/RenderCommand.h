// zevir2-cli render: the picture a channel of a setting file outputs, written
// as an image, optionally with the preview's overlays.
#pragma once

#include <string>
#include <vector>

namespace zevir::cli {

struct CommandResult {
    int status = 0;      // 0 done, 1 failed, 2 usage error
    std::string error;   // one line, empty when done
    std::string warning; // one line, or empty
};

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// Runs `render` with the arguments after the command word. Needs a
// QGuiApplication (the patterns draw text). Writes OUT only when everything
// succeeded; a failure leaves no file.
CommandResult RunRender(const std::vector<std::string>& args);

} // namespace zevir::cli
