// zevir2-cli align: camera alignment for any camera, offline.
//   align patterns --out DIR [--channels 0,1,2,3] [--input WxH]
//   align solve DIR --out OUT.zevir2 [--screen X1,Y1,...,X4,Y4] [--grid 17x17]
//               [--max-error PX] [--json]
#pragma once

#include <QSize>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandResult.h"
#include "protocol/Codes.h"

namespace zevir::cli {

class CommandLine;

struct AlignOptions {
    std::string dir;
    std::string out;
    std::vector<int> channels{0, 1, 2, 3};
    QSize input{1920, 1080};
    std::optional<std::array<double, 8>> screen;
    GridMode mode = GridMode::Grid17x17;
    bool json = false;
    double maxError = 5.0; // output pixels a channel's fit may miss by
};

// Defines `align patterns` and `align solve` on `line`, family "align".
void DefineAlign(CommandLine& line, AlignOptions& o);

// Each writes nothing unless it succeeds; `report` is what solve prints.
CommandResult RunAlignPatterns(const AlignOptions& o);
CommandResult RunAlignSolve(const AlignOptions& o, std::string* report);

} // namespace zevir::cli
