// Brings a whole project into the tool and into the box: the warp of every
// channel as Load Setting does it, then every blend, gamma, colour,
// uniformity and video-wall value as the pages' own senders write them, each
// line addressed to its channel and paced by timers in one box operation.
// The window's Load Setting and the command line's push share it.
#pragma once

#include <string>

#include "link/Context.h"
#include "link/LineScript.h"
#include "persistence/ProjectFile.h"
#include "persistence/SettingStore.h"

namespace zevir {

class ProjectPush {
  public:
    ProjectPush(Context& context, SettingStore& settings)
        : ctx_(context)
        , settings_(settings)
    {
    }

    // The project's warp goes through Load Setting's apply step (uploads of
    // every reported channel), its values into every channel, the window
    // shows them and, while linked, SendValues() sends them. `name` names the
    // project in messages. Returns false when the warp could not be loaded;
    // the values are then left as they were.
    bool Apply(const Project& project, const std::string& name);

    // Every value of every channel the box reported goes to the box behind
    // the uploads under way; how it ended is told as the operation's outcome.
    // Returns false when the link is down.
    bool SendValues();

    // Whether a push runs or waits behind uploads.
    bool Running() const;
    // A push under way ends after the line going out; its outcome says what
    // each channel holds.
    void Stop();

    // The lines that send channel `ch`'s values, as the pages send them, in
    // the order and with the gaps the box needs.
    void RecordChannel(int ch, LineScript& into) const;

  private:
    Context& ctx_;
    SettingStore& settings_;
};

} // namespace zevir
