/*
 * Picks the front usable window of an application and encodes it as a JPEG within a byte limit,
 * and finds the application lying beneath our own windows. A capture settles the application
 * first, then its window in the on-screen list, then the image and its encoding; a step that
 * yields nothing ends the capture with a log line and no result. bestOnScreenWindowInfo holds the
 * rule for a usable window, and the search beneath our own windows reuses it.
 */
#include "input/capture/WindowScreenshotCapture.h"

#include "platform/Log.h"

#include <QBuffer>

#include <algorithm>
#include <array>

namespace ploxen {
namespace {

// SelectionCapture.cpp logs under the same tag, so a log filtered by it shows both.
const QString kWindowScreenshotCaptureTag = QStringLiteral("[SelectionCapture]");

// Both lists run from large to small, and compressedJPEGData returns the first attempt that fits.
// The order therefore decides the outcome: reversed, the smallest and coarsest picture would win.
constexpr std::array kLongestSides = {1200, 960, 800, 640, 480, 360};
constexpr std::array kCompressionFactors = {0.58, 0.46, 0.36, 0.28, 0.22, 0.18};

void log(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kWindowScreenshotCaptureTag, {}, level).text(text);
}

std::optional<QString> windowScreenshotCapturePresent(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString nameOrUnknown(const std::optional<QString>& name)
{
    // Used for log lines only; the captured screenshot carries the name as the workspace gave it,
    // even when empty.
    return name && !name->isEmpty() ? *name : QStringLiteral("Unknown");
}

}  // namespace

WindowScreenshotCapture::WindowScreenshotCapture(WindowScreenshotCaptureServices services)
    : services_(std::move(services))
{
    // The methods use these three without a check, so a missing one stops the program at
    // construction instead of at the first capture.
    if (!services_.workspace || !services_.windowList || !services_.isPloxen)
        qFatal("WindowScreenshotCapture needs every service of WindowScreenshotCaptureServices");
}

WindowScreenshotCapture::App WindowScreenshotCapture::preferredNonPloxenApp(const App& app) const
{
    for (const App& candidate : {app, services_.workspace->frontmostApplication()}) {
        if (candidate && !services_.isPloxen(windowScreenshotCapturePresent(candidate->bundleIdentifier)))
            return candidate;
    }
    return std::nullopt;
}

std::optional<CapturedWindowScreenshot> WindowScreenshotCapture::captureCurrentWindowScreenshot(const App& preferredApp) const
{
    const App app = preferredNonPloxenApp(preferredApp);
    // When no foreign application is found, the one in front is still looked up to tell two cases
    // apart: our own application in front, or none at all. Neither gives a picture, but the log
    // lines differ, and our own case has to be tested first.
    const App described = app ? app : services_.workspace->frontmostApplication();
    const std::optional<QString> name = described ? std::optional(described->localizedName) : std::nullopt;
    const std::optional<QString> bundleIdentifier = described ? windowScreenshotCapturePresent(described->bundleIdentifier) : std::nullopt;
    if (services_.isPloxen(bundleIdentifier)) {
        log(QStringLiteral("⚠️ Skipping Ploxen-owned window screenshot"));
        return std::nullopt;
    }
    if (!app) {
        log(QStringLiteral("⚠️ No app available for window screenshot"), LogLevel::Warning);
        return std::nullopt;
    }

    const std::optional<std::vector<WindowListEntry>> windows = services_.windowList->onScreenWindows();
    const std::optional<WindowListEntry> window =
        windows ? bestOnScreenWindowInfo(*windows, app->processIdentifier) : std::nullopt;
    if (!window) {
        log(QStringLiteral("⚠️ No on-screen window found for screenshot: %1").arg(nameOrUnknown(name)), LogLevel::Warning);
        return std::nullopt;
    }
    const QImage image = services_.windowList->windowImage(window->windowNumber);
    if (image.isNull()) {
        log(QStringLiteral("⚠️ CGWindowListCreateImage failed for window=%1").arg(window->windowNumber), LogLevel::Warning);
        return std::nullopt;
    }
    const std::optional<QByteArray> jpeg = compressedJPEGData(image, maxJPEGBytes);
    if (!jpeg) {
        log(QStringLiteral("⚠️ Could not encode current window screenshot"), LogLevel::Warning);
        return std::nullopt;
    }
    log(QStringLiteral("✅ Captured current window screenshot app=%1 size=%2x%3 bytes=%4")
            .arg(nameOrUnknown(name))
            .arg(image.width())
            .arg(image.height())
            .arg(jpeg->size()));
    // Width and height are those of the window image as taken, while the JPEG may be drawn
    // smaller: a 1920 by 1080 window is reported at that size even when encoded at 1200 by 675.
    return CapturedWindowScreenshot{*jpeg, name, bundleIdentifier, window->name, image.width(), image.height(), false};
}

std::optional<WindowListEntry> WindowScreenshotCapture::bestOnScreenWindowInfo(const std::vector<WindowListEntry>& windows,
                                                                              qint64 processIdentifier)
{
    for (const WindowListEntry& entry : windows) {
        // The first match wins, so the list must be ordered front to back. The size limits are
        // inclusive: 120 by 90 passes, 120 by 89 does not.
        if (entry.ownerProcessIdentifier == processIdentifier && entry.layer == 0 && entry.width >= minimumWindowWidth
            && entry.height >= minimumWindowHeight && (!entry.alpha || *entry.alpha > 0.05))
            return entry;
    }
    return std::nullopt;
}

std::optional<RunningApplicationInfo> WindowScreenshotCapture::applicationBeneathOwnWindows(qint64 ownProcessIdentifier) const
{
    const std::optional<std::vector<WindowListEntry>> windows = services_.windowList->onScreenWindows();
    if (!windows)
        return std::nullopt;
    return applicationBeneathOwnWindows(*windows, services_.workspace->runningApplications(), ownProcessIdentifier, services_.isPloxen);
}

std::optional<RunningApplicationInfo> WindowScreenshotCapture::applicationBeneathOwnWindows(
    const std::vector<WindowListEntry>& windows, const std::vector<RunningApplicationInfo>& running, qint64 ownProcessIdentifier,
    const std::function<bool(const std::optional<QString>&)>& isPloxen)
{
    for (const WindowListEntry& entry : windows) {
        // Asking about a list of one applies the same size, layer and opacity rule to this entry
        // alone. A refused entry gives nullopt, which is unequal to any entry, so it is skipped.
        if (entry.ownerProcessIdentifier == 0 || entry.ownerProcessIdentifier == ownProcessIdentifier
            || bestOnScreenWindowInfo({entry}, entry.ownerProcessIdentifier) != entry)
            continue;
        // A window whose process is not among the running applications is passed over, and the
        // search goes on with the window behind it.
        const auto app = std::find_if(running.begin(), running.end(),
                                      [&](const RunningApplicationInfo& a) { return a.processIdentifier == entry.ownerProcessIdentifier; });
        // A window of ours drawn by a helper process (the workspace's view) is ours too.
        if (app != running.end() && !isPloxen(windowScreenshotCapturePresent(app->bundleIdentifier)))
            return *app;
    }
    return std::nullopt;
}

QSize WindowScreenshotCapture::targetSizeForLongestSide(const QSize& size, int longestSide)
{
    if (size.width() < 1 || size.height() < 1)
        return {};
    // The cap of 1.0 prevents enlarging. For 1920 by 1080 and a side of 1200 the scale is 0.625,
    // giving 1200 by 675; for 700 by 500 it stays 1.0.
    const double scale = std::min(double(longestSide) / std::max(size.width(), size.height()), 1.0);
    // Truncated, but never to nothing: a 1200 by 1 strip stays one pixel high.
    return {std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))};
}

std::optional<QByteArray> WindowScreenshotCapture::compressedJPEGData(const QImage& image, int maxBytes)
{
    // Every quality is tried at one side before the next side, so a 1200 picture at quality 18 is
    // preferred to a 960 picture at quality 58.
    for (const int side : kLongestSides) {
        const QSize target = targetSizeForLongestSide(image.size(), side);
        // An image without pixels gets the invalid default size for every side, so the loop runs
        // out and the result is nullopt.
        if (target.isEmpty())
            continue;
        // Drawn once per side, not once per quality.
        const QImage drawn = target == image.size()
            ? image
            : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (drawn.isNull())
            continue;
        for (const double factor : kCompressionFactors) {
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            // The factor becomes Qt's quality number, 0.58 giving 58. A failed save is treated
            // like a picture that is too large: the next attempt starts with a new, empty buffer.
            if (drawn.save(&buffer, "JPEG", qRound(factor * 100)) && data.size() <= maxBytes)
                return data;
        }
    }
    return std::nullopt;
}

}  // namespace ploxen
