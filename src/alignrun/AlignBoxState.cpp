#include "alignrun/AlignBoxState.h"

#include <memory>

#include "blend/BlendValues.h"
#include "sim/BoxRecords.h"
#include "videowall/WallValues.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"

namespace zevir {

void AlignBoxState::OnChannel(int channel, const std::function<void()>& send)
{
    ToolState& s = tool_.state();
    const int remembered = s.CurrentChannel;
    s.CurrentChannel = channel;
    send();
    s.CurrentChannel = remembered;
}

void AlignBoxState::QueueTables(int channel, bool identity, std::optional<MeshTables> tables)
{
    queue_.Add(channel, [this, channel, identity, tables = std::move(tables)] {
        ToolState& s = tool_.state();
        MeshTable x, y;
        if (tables) {
            x = tables->first;
            y = tables->second;
        } else if (identity) {
            x = IdentityMeshX();
            y = IdentityMeshY();
        } else {
            // The channel's own tables from its warp, computed aside so that
            // the working tables of the channel on show stay as they are.
            auto copy = std::make_unique<ToolState>(s);
            copy->CurrentChannel = channel;
            try {
                CopyGridToWork(*copy);
                CalcWarpTable(*copy);
            } catch (const WarpMathError&) {
                // The channel's warp cannot be computed: the box keeps the
                // tables it has, as it does after such a point move.
                return;
            }
            x = copy->MeshX;
            y = copy->MeshY;
        }
        // The upload takes the working tables as they are when it is asked for.
        const MeshTable keptX = s.MeshX, keptY = s.MeshY;
        s.MeshX = x;
        s.MeshY = y;
        OnChannel(channel, [this] { tool_.meshUpload().SendTable(); });
        s.MeshX = keptX;
        s.MeshY = keptY;
    });
}

void AlignBoxState::QueuePrepare(int channel)
{
    QueueTables(channel, true, std::nullopt);
    for (const Side side : AllCodes<Side>())
        queue_.Add(channel, [this, channel, side] {
            OnChannel(channel, [this, side] { tool_.blendZones().SetEdgeBlend(side, 0); });
        });
    queue_.Add(channel, [this, channel] {
        OnChannel(channel, [this] {
            tool_.uniformity().SetUniformityEnable(0);
            tool_.cursor().ShowCursor(0);
            tool_.cursor().EnablePattern(Pattern::Off);
        });
    });
    for (const Axis axis : AllCodes<Axis>())
        queue_.Add(channel, [this, channel, axis] {
            OnChannel(channel, [this, axis] {
                tool_.videoWall().SendZoomCoommamd(axis, wall_values::Zooms[axis].start);
            });
        });
    for (const Axis axis : AllCodes<Axis>())
        queue_.Add(channel, [this, channel, axis] {
            OnChannel(channel, [this, axis] {
                tool_.videoWall().SendPanCoommamd(axis, wall_values::Pans[axis].start);
            });
        });
    for (const Side side : AllCodes<Side>())
        queue_.Add(channel, [this, channel, side] {
            OnChannel(channel, [this, side] {
                tool_.videoWall().SendOverLapCoommamd(side, wall_values::OverLaps[side].start);
            });
        });
}

void AlignBoxState::QueueRestore(int channel, std::optional<MeshTables> tables)
{
    const auto value = [this, channel](const ChannelValue& row) {
        return row.in(tool_.state().channels.at(static_cast<std::size_t>(channel)));
    };
    QueueTables(channel, false, std::move(tables));
    for (const Side side : AllCodes<Side>())
        queue_.Add(channel, [this, channel, side, value] {
            OnChannel(channel, [this, side, value] {
                tool_.blendZones().SetEdgeBlend(side, value(blend_values::Edges[side]));
            });
        });
    queue_.Add(channel, [this, channel] {
        OnChannel(channel, [this] {
            const ChannelState& c = tool_.state().current();
            tool_.uniformity().SetUniformityEnable(c.UniEnable);
            tool_.cursor().ShowCursor(c.CursorVisible);
            tool_.cursor().EnablePattern(CodeFrom<Pattern>(c.PatternIndex).value_or(Pattern::Off));
        });
    });
    for (const Axis axis : AllCodes<Axis>())
        queue_.Add(channel, [this, channel, axis, value] {
            OnChannel(channel, [this, axis, value] {
                tool_.videoWall().SendZoomCoommamd(axis, value(wall_values::Zooms[axis]));
            });
        });
    for (const Axis axis : AllCodes<Axis>())
        queue_.Add(channel, [this, channel, axis, value] {
            OnChannel(channel, [this, axis, value] {
                tool_.videoWall().SendPanCoommamd(axis, value(wall_values::Pans[axis]));
            });
        });
    for (const Side side : AllCodes<Side>())
        queue_.Add(channel, [this, channel, side, value] {
            OnChannel(channel, [this, side, value] {
                tool_.videoWall().SendOverLapCoommamd(side, value(wall_values::OverLaps[side]));
            });
        });
}

} // namespace zevir
