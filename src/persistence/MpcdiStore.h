// Save Setting and Load Setting for MPCDI files (.mpcdi). Loading is two
// steps so that the window can show what the file brings before anything
// changes: Read reads and fits it into a project in memory, Apply hands that
// project to the project load (warp upload of every reported channel and the
// blend zones). Read and Write are the long parts and touch no tool state:
// the window runs them on a worker thread.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>

#include "link/Context.h"
#include "persistence/MpcdiImport.h"
#include "persistence/ProjectPush.h"

namespace zevir {

class MpcdiStore {
  public:
    // Four full-size warps with their alpha maps stay far below this.
    static constexpr qint64 MaxArchiveBytes = 512LL << 20;

    MpcdiStore(Context& context, ProjectPush& push)
        : ctx_(context)
        , push_(push)
    {
    }

    static bool IsMpcdiPath(const QString& path);

    // What reading a file gave: the import, or the message that refuses the
    // file (one line naming the file and the part), or neither when the
    // steps stopped the reading.
    struct Loaded {
        std::optional<MpcdiImport> import;
        std::string error;
    };

    // Reads, checks and fits the file over `base`. Touches nothing but the
    // file, so it may run on a worker thread. `steps` hears of each step over
    // the whole: the file read, each region decoded, each region fitted
    // (total 0 until the file's regions are known).
    static Loaded Read(const QString& path, const Project& base, const MpcdiSteps& steps = {});

    // What the window asks the operator about: per channel its region, the
    // residual of the fit and the warnings; ends with the question.
    static std::string Summary(const MpcdiImport& import);

    // Loads and uploads the import as Load Setting loads a project, over the
    // tool as it is now (its fits may have run while the operator worked on).
    bool Apply(const MpcdiImport& import, const QString& path);

    // What Save Setting writes: the channels the box reported (every channel
    // with a resolution while no box is connected) of the tool as it is now.
    struct Channels {
        Project project;
        std::array<bool, ChannelCount> chosen{};
    };
    Channels ToSave() const;

    // Writes the channels as one MPCDI file, atomically: a failed or stopped
    // write leaves the old file as it was. Touches nothing but the file.
    // Returns the message that says why it failed ("stopped" when the steps
    // stopped it), else nothing. `steps` hears of each channel made and of
    // the archive made.
    static std::optional<std::string> Write(const QString& path, const Channels& channels,
                                            const MpcdiSteps& steps = {});

  private:
    Context& ctx_;
    ProjectPush& push_;
};

} // namespace zevir
