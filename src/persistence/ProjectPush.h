// Brings a whole project into the tool and into the box: the warp of every
// channel as Load Setting does it, then every blend, gamma, colour,
// uniformity and video-wall value with the pages' own senders. The window's
// Load Setting and the command line's push share this one routine.
#pragma once

#include <string>

#include "blend/BlendGamma.h"
#include "blend/BlendZones.h"
#include "blend/ColourAdjust.h"
#include "link/Context.h"
#include "persistence/ProjectFile.h"
#include "persistence/SettingStore.h"
#include "uniformity/Uniformity.h"
#include "videowall/VideoWall.h"

namespace zevir {

class ProjectPush {
  public:
    // How long the push waits for the box to take what it was sent.
    static constexpr int AckWaitLimitMs = 10000;

    ProjectPush(Context& context, SettingStore& settings, BlendZones& zones, BlendGamma& gamma,
                ColourAdjust& colour, Uniformity& uniformity, VideoWall& wall)
        : ctx_(context)
        , settings_(settings)
        , zones_(zones)
        , gamma_(gamma)
        , colour_(colour)
        , uniformity_(uniformity)
        , wall_(wall)
    {
    }

    // The project's warp goes through Load Setting (uploads of every reported
    // channel), its values into every channel, the window shows them and,
    // while linked, SendValues() sends them. `name` names the project in
    // messages. Returns false when the warp could not be loaded; the values
    // are then left as they were.
    bool Apply(const Project& project, const std::string& name);

    // Every value of every channel the box reported, to the box. Returns
    // false when the link is down or the box did not take everything in time.
    bool SendValues();

  private:
    // The senders act on CurrentChannel, which is ch throughout.
    void SendChannelValues(int ch);
    void SendUniformity(int ch);
    void Settle(int ch);
    // Handles replies until the box has taken what waits for it, the link is
    // down or the limit has passed; returns whether the box has taken it.
    bool WaitForBox();

    Context& ctx_;
    SettingStore& settings_;
    BlendZones& zones_;
    BlendGamma& gamma_;
    ColourAdjust& colour_;
    Uniformity& uniformity_;
    VideoWall& wall_;
};

} // namespace zevir
