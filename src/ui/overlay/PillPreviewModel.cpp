/*
 * Feeds the component pill from three inputs: application-wide notifications, application
 * activations and a timer of 24 ticks a second. Audio notifications raise or blend the level, and
 * ticks let it decay once no signal has come for a moment. Recording changes clear the partial
 * text and settle which application the badge names; activations alter the badge only between
 * recordings. Results go through setters that emit a signal only when the value differs, so
 * repeated input costs QML nothing.
 */
#include "ui/overlay/PillPreviewModel.h"

#include "records/AppNotifications.h"
#include "records/RecordingStateChange.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Date.h"
#include "platform/MainThread.h"
#include "ui/overlay/PillPreviewApplicationIcon.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

QString trimmed(const QString& text)
{
    // QString::trimmed removes white space and line breaks at both ends.
    return text.trimmed();
}

// The badge's icon: stretched to 15 × 15 (drawn at twice that for sharp screens) and clipped to
// corners of radius 3, since QML here has no masking effect to round it.
QString imageSource(const QImage& image)
{
    // An empty address tells QML that there is no icon; a failed PNG encoding below ends the same
    // way.
    if (image.isNull())
        return {};
    constexpr int side = 30;
    QImage badge(side, side, QImage::Format_ARGB32_Premultiplied);
    badge.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with `badge` before the image
        // is saved. The radius of 6 on 30 pixels is the radius of 3 at the displayed size of 15.
        QPainter painter(&badge);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, side, side), 6, 6);
        painter.setClipPath(corners);
        painter.drawImage(QRectF(0, 0, side, side), image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!badge.save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace

PillPreviewModel::Sources PillPreviewModel::Sources::live(Workspace* workspace)
{
    Sources sources;
    sources.notifications = &NotificationCenter::shared();
    sources.scheduler = &Scheduler::main();
    sources.workspace = workspace;
    sources.applicationIcon = [](const RunningApplicationInfo& application) {
        return PillPreviewApplicationIcon::ofActiveWindow(application);
    };
    // Only the exact value "1" switches the synthetic level on; an unset variable reads as empty
    // and leaves it off.
    sources.usesPreviewTimeline = qgetenv(previewTimelineVariable) == "1";
    const QString ownId = SelectionCapture::ownApplicationId();
    if (!ownId.isEmpty())
        sources.ownBundleIdentifier = ownId.toLower();
    return sources;
}

// `scheduler_` is chosen from `sources_`, not from the moved-from parameter, which works because
// `sources_` is declared first. The scheduler, the notification centre and the workspace are held
// by pointer or reference and must outlive the model.
PillPreviewModel::PillPreviewModel(Sources sources, QObject* parent)
    : QObject(parent)
    , sources_(std::move(sources))
    , scheduler_(sources_.scheduler ? *sources_.scheduler : Scheduler::main())
{
    assertMainThread("PillPreviewModel");
    // Callers may fill in the sources themselves, and `isOwnApplication` compares against a
    // lower-cased id.
    if (sources_.ownBundleIdentifier)
        sources_.ownBundleIdentifier = sources_.ownBundleIdentifier->toLower();

    // Gives the badge a name and an icon from the frontmost application before any notification
    // arrives.
    refreshActiveExternalApp(std::nullopt);

    // Notification and activation handlers are dropped with the model (tokens below); the timer
    // checks the model's lifetime itself.
    if (NotificationCenter* center = sources_.notifications) {
        subscriptions_.push_back(center->addObserver(QString(AppNotifications::audioLevelUpdated), nullptr,
                                                     [this](const Notification& n) { handleAudioLevel(n); }, this));
    }
    // The tick grid is measured from this moment, so it has to be set before the first
    // `scheduleTick`.
    tickStart_ = scheduler_.clock().now();
    scheduleTick();
    if (NotificationCenter* center = sources_.notifications) {
        subscriptions_.push_back(center->addObserver(QString(AppNotifications::recordingStateChanged), nullptr,
                                                     [this](const Notification& n) { handleRecordingStateChanged(n); },
                                                     this));
        subscriptions_.push_back(center->addObserver(QString(AppNotifications::transcriptionPartialResult), nullptr,
                                                     [this](const Notification& n) { handlePartialResult(n); }, this));
    }
    if (sources_.workspace) {
        activationToken_ = sources_.workspace->onDidActivateApplication(
            [this](const RunningApplicationInfo& application) { handleApplicationActivated(application); });
    }
}

// The activation handler captures `this`, so it is taken off the workspace here.
PillPreviewModel::~PillPreviewModel()
{
    tickTimer_.cancel();
    if (activationToken_ && sources_.workspace)
        sources_.workspace->removeObserver(*activationToken_);
}

QString PillPreviewModel::modeBadgeText() const
{
    return QStringLiteral("Dictating in ") + appDisplayName_;
}

// Amplifies quiet input: a raw 0.01 becomes 0.16 and then, by the power, about 0.25, while
// anything from 0.0625 up is already full. Negative values and NaN give 0.
double PillPreviewModel::shapedLevel(double rawLevel)
{
    if (std::isnan(rawLevel))
        return 0;
    return std::pow(std::clamp(16 * rawLevel, 0.0, 1.0), 0.76);
}

// From 0.2, a shaped 0.6 beats the blend of 0.32 and is taken at once. From 0.8, silence gives
// 0.56, then 0.392.
double PillPreviewModel::levelAfterSignal(double current, double rawLevel)
{
    const double shaped = shapedLevel(rawLevel);
    const double blend = 0.7 * current + 0.3 * shaped;
    // Attack at once, release slowly.
    return std::min(std::max(shaped, blend), 1.0);
}

// The factor shrinks the level and the subtraction lets it actually reach 0: 0.5 becomes 0.434,
// and anything below about 0.0068 becomes 0.
double PillPreviewModel::decayedLevel(double current)
{
    return std::max(0.88 * current - 0.006, 0.0);
}

double PillPreviewModel::previewTimelineLevel(double t)
{
    const double a = (std::sin(1.6 * t) + 1) * 0.5;
    const double p = (std::sin(4.4 * t + 0.9) + 1) * 0.5;
    const double c = (std::sin(7.6 * t + 1.8) + 1) * 0.5;
    return std::min(0.2 + 0.36 * a + 0.18 * p + 0.12 * c, 1.0);
}

// A notification without a readable level changes nothing. A very quiet one, shaped to 0.015 or
// less, still blends the level down but does not hold off the decay.
void PillPreviewModel::handleAudioLevel(const Notification& notification)
{
    const auto level = AppNotifications::audioLevel(notification.userInfo);
    if (!level)
        return;
    const double shaped = shapedLevel(*level);
    setAudioLevel(levelAfterSignal(audioLevel_, *level));
    if (shaped > signalThreshold)
        lastSignalAt_ = scheduler_.clock().now();
}

void PillPreviewModel::scheduleTick()
{
    // Ticks keep to a fixed grid from the start, so that late runs do not make the timer drift.
    const Duration interval = secondsToDuration(tickInterval);
    // `tickCount_` is the number of the last grid slot used. If 100 ms have passed since the start
    // with the count at 0, the slot at 41.7 ms is gone: the count jumps to 2 and the next tick is
    // due at 125 ms. Missed slots are skipped, not made up.
    const SteadyTime now = scheduler_.clock().now();
    SteadyTime due = tickStart_ + interval * (tickCount_ + 1);
    if (due <= now) {
        tickCount_ = (now - tickStart_) / interval;
        due = tickStart_ + interval * (tickCount_ + 1);
    }
    // The callback holds only a weak reference and tests it before touching any member, in case it
    // runs after the model is gone.
    std::weak_ptr<int> alive = lifetime_;
    tickTimer_ = scheduler_.schedule(due - now, [this, alive] {
        if (alive.expired())
            return;
        // Counted before rescheduling, so that the next due time is the following slot and not
        // this one again.
        ++tickCount_;
        tick();
        scheduleTick();
    });
}

void PillPreviewModel::tick()
{
    const SteadyTime fireDate = scheduler_.clock().now();
    if (sources_.usesPreviewTimeline) {
        // Taken from the wall clock and not from the tick count, so the level depends only on the
        // moment it is drawn.
        const double t = Date::fromDateTime(scheduler_.clock().wallNow()).secondsSinceReferenceDate();
        setAudioLevel(previewTimelineLevel(t));
        lastSignalAt_ = fireDate;
        return;
    }
    // The hold of 0.11 s spans two or three ticks, which bridges the gaps between audio
    // notifications. Before any signal there is nothing to hold.
    if (lastSignalAt_ && fireDate - *lastSignalAt_ <= secondsToDuration(decayHoldSeconds))
        return;
    // A remainder of 0.001 or less is left standing: 0.0005 would decay to 0, but the step is too
    // small to publish.
    const double next = decayedLevel(audioLevel_);
    // A settled level publishes nothing, so a silent pill causes no redraws.
    if (std::abs(next - audioLevel_) > 0.001)
        setAudioLevel(next);
}

void PillPreviewModel::handleRecordingStateChanged(const Notification& notification)
{
    // Read before the setter below overwrites it; the last step needs to know whether this is a
    // fresh start.
    const bool wasRecording = isRecording_;
    const auto recording = AppNotifications::boolValue(notification.userInfo, AppNotifications::Key::isRecording);
    if (!recording) {
        // Without a readable state the recording counts as ended.
        setIsRecording(false);
        setPartialText(QString());
        return;
    }
    setIsRecording(*recording);
    // Cleared at the start as well as at the end, so no text carries over from one recording to
    // the next.
    setPartialText(QString());
    if (!*recording)
        return;
    // A name sent with the notification takes precedence over the frontmost application. Trimming
    // serves only the blank check; the name is stored as sent.
    const auto name = AppNotifications::stringValue(notification.userInfo, AppNotifications::Key::badgeAppName);
    if (name && !trimmed(*name).isEmpty()) {
        setAppDisplayName(*name);
        lastExternalAppName_ = *name;
        // A missing icon counts as a null one and replaces the remembered icon too, so this name
        // is never paired with another application's picture.
        const QImage icon =
            AppNotifications::imageValue(notification.userInfo, AppNotifications::Key::badgeAppIcon).value_or(QImage());
        setAppIcon(icon);
        lastExternalAppIcon_ = icon;
        return;
    }
    // A repeated start without a name keeps the badge as it is.
    if (!wasRecording)
        refreshActiveExternalApp(std::nullopt);
}

// Results that arrive after the recording has ended are dropped; they would bring back text that
// the stop has just cleared.
void PillPreviewModel::handlePartialResult(const Notification& notification)
{
    const auto text = AppNotifications::stringValue(notification.userInfo, AppNotifications::Key::text);
    if (!text || !isRecording_)
        return;
    setPartialText(trimmed(*text));
}

// During a recording the badge stays with the application it was settled on, even if the user
// switches windows.
void PillPreviewModel::handleApplicationActivated(const RunningApplicationInfo& application)
{
    if (!isRecording_)
        refreshActiveExternalApp(application);
}

// The id decides whenever there is one, and the name counts only without it. An application with
// neither is treated as another one.
bool PillPreviewModel::isOwnApplication(const RunningApplicationInfo& application) const
{
    if (!application.bundleIdentifier.isEmpty()) {
        // Without an id of our own, every application with an id is another one.
        return sources_.ownBundleIdentifier && application.bundleIdentifier.toLower() == *sources_.ownBundleIdentifier;
    }
    if (!application.localizedName.isEmpty())
        return application.localizedName.toLower() == QStringLiteral("ploxen");
    return false;
}

// Tries the preferred application, then the frontmost one, passing over this application in both
// cases, and falls back to the last one remembered.
void PillPreviewModel::refreshActiveExternalApp(const std::optional<RunningApplicationInfo>& preferredApp)
{
    std::optional<RunningApplicationInfo> chosen;
    if (preferredApp && !isOwnApplication(*preferredApp))
        chosen = preferredApp;
    if (!chosen && sources_.workspace) {
        const auto frontmost = sources_.workspace->frontmostApplication();
        if (frontmost && !isOwnApplication(*frontmost))
            chosen = frontmost;
    }
    if (!chosen) {
        // This application is in front: keep naming the one the user last worked in.
        if (lastExternalAppName_)
            setAppDisplayName(*lastExternalAppName_);
        setAppIcon(lastExternalAppIcon_);
        return;
    }
    // A blank name leaves both the displayed and the remembered name alone.
    const QString name = trimmed(chosen->localizedName);
    if (!name.isEmpty()) {
        setAppDisplayName(name);
        lastExternalAppName_ = name;
    }
    const QImage icon = sources_.applicationIcon ? sources_.applicationIcon(*chosen) : QImage();
    setAppIcon(icon);
    if (!icon.isNull())
        lastExternalAppIcon_ = icon;
}

void PillPreviewModel::setAudioLevel(double level)
{
    if (level == audioLevel_)
        return;
    audioLevel_ = level;
    Q_EMIT audioLevelChanged();
}

void PillPreviewModel::setIsRecording(bool recording)
{
    if (recording == isRecording_)
        return;
    isRecording_ = recording;
    Q_EMIT isRecordingChanged();
}

void PillPreviewModel::setPartialText(const QString& text)
{
    if (text == partialText_)
        return;
    partialText_ = text;
    Q_EMIT partialTextChanged();
}

// `modeBadgeText` is built from this name and shares its signal, so QML refreshes both.
void PillPreviewModel::setAppDisplayName(const QString& name)
{
    if (name == appDisplayName_)
        return;
    appDisplayName_ = name;
    Q_EMIT appDisplayNameChanged();
}

// Drawing and encoding the badge happens only for a changed image. The address is renewed before
// the signal, because `appIcon` and `appIconSource` are both read again when it fires.
void PillPreviewModel::setAppIcon(const QImage& icon)
{
    if (icon == appIcon_ && icon.isNull() == appIcon_.isNull())
        return;
    appIcon_ = icon;
    appIconSource_ = imageSource(icon);
    Q_EMIT appIconChanged();
}

}  // namespace ploxen
