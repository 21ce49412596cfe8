#pragma once

// Takes a picture of the front window of the user's application and returns it as a JPEG small
// enough to travel inside a request: the longest side and the JPEG quality are lowered step by
// step until it fits in 220,000 bytes. Windows of this application itself are never captured.

#include "input/capture/CapturedWindowScreenshot.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>

namespace ploxen {

struct WindowScreenshotCaptureServices {
    Workspace* workspace = nullptr;
    WindowList* windowList = nullptr;
    // Whether an application id is this application's own.
    std::function<bool(const std::optional<QString>&)> isPloxen;
};

class WindowScreenshotCapture {
public:
    using App = std::optional<RunningApplicationInfo>;

    static constexpr int maxJPEGBytes = 220000;
    static constexpr int minimumWindowWidth = 120;
    static constexpr int minimumWindowHeight = 90;

    explicit WindowScreenshotCapture(WindowScreenshotCaptureServices services);

    // The front window of `preferredApp` (or of the frontmost application when it is none or is
    // this application); none, after one log line saying why, when there is nothing to capture.
    std::optional<CapturedWindowScreenshot> captureCurrentWindowScreenshot(const App& preferredApp) const;

    // A JPEG of `image` no larger than `maxBytes`: longest sides 1200, 960, 800, 640, 480, 360
    // (never enlarged), each at qualities 0.58 down to 0.18; none when no attempt fits.
    static std::optional<QByteArray> compressedJPEGData(const QImage& image, int maxBytes);

    // The first entry, front to back, that is a real window of `processIdentifier`: same process,
    // layer 0, at least 120 by 90, and opacity above 0.05 when it declares one.
    static std::optional<WindowListEntry> bestOnScreenWindowInfo(const std::vector<WindowListEntry>& windows,
                                                                 qint64 processIdentifier);

    // The application of the front real window (as above) that is not this application's own,
    // among the running applications; none when only our own windows are on screen.
    std::optional<RunningApplicationInfo> applicationBeneathOwnWindows(qint64 ownProcessIdentifier) const;
    static std::optional<RunningApplicationInfo> applicationBeneathOwnWindows(const std::vector<WindowListEntry>& windows,
                                                                              const std::vector<RunningApplicationInfo>& running,
                                                                              qint64 ownProcessIdentifier,
                                                                              const std::function<bool(const std::optional<QString>&)>& isPloxen);

    // The size an image is drawn at for one rung of the ladder.
    static QSize targetSizeForLongestSide(const QSize& size, int longestSide);

private:
    App preferredNonPloxenApp(const App& app) const;

    WindowScreenshotCaptureServices services_;
};

}  // namespace ploxen
