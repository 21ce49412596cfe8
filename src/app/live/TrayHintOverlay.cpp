/*
 * Makes overlay surfaces that pass permission hints to a message sink, each holding its own copy
 * of the sink.
 */
#include "app/live/TrayHintOverlay.h"

#include "input/HotkeyHealthMonitor.h"

namespace ploxen {

namespace {

class TrayHintSurface final : public OverlaySurface {
public:
    explicit TrayHintSurface(TrayHintOverlay::MessageSink sink) : sink_(std::move(sink)) {}

    void showPermissionHint(PermissionIssueKind issue, const std::optional<QString>& detail) override
    {
        // A given detail replaces the standard hint text, even when empty; without a sink the hint
        // is dropped.
        if (sink_)
            sink_(QStringLiteral("Ploxen"), detail.value_or(hintText(issue)));
    }

private:
    TrayHintOverlay::MessageSink sink_;
};

}  // namespace

std::unique_ptr<OverlaySurface> TrayHintOverlay::makeOverlay(bool, bool)
{
    return std::make_unique<TrayHintSurface>(sink_);
}

}  // namespace ploxen
