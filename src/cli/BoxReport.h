// What one box command did on one box, for the text and JSON output.
#pragma once

#include <QJsonObject>

#include <string>
#include <vector>

namespace zevir::cli {

inline constexpr int ExitFileRefused = 3;

struct BoxReport {
    std::string path;
    std::string serial;
    int status = 0;                 // 0 done, 1 box error or timeout, 3 file refused
    std::string error;              // one line when status is not 0
    std::vector<std::string> lines; // what was done or found, for people
    QJsonObject json;               // the same for programs

    void Fail(int code, std::string text)
    {
        if (status == 0) {
            status = code;
            error = std::move(text);
        }
    }
};

} // namespace zevir::cli
