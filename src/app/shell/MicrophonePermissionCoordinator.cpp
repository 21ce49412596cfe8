/*
 * Answers whether the microphone may be used and keeps concurrent questions down to one request. A
 * settled status is answered at once; while it is undetermined, callers gather as waiters on a
 * shared request, which the audio input layer settles by opening the default device. The answer
 * returns through the Qt event loop, which clears the request and then runs the waiters in the
 * order they asked.
 */
#include "app/shell/MicrophonePermissionCoordinator.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>

namespace ploxen {

void AudioInputMicrophoneAccess::requestAccess(std::function<void(bool granted)> granted)
{
    const auto device = input_.defaultDevice();
    bool opened = false;
    // Without a default device neither branch runs and the answer is false.
    if (device && !input_.isRunning()) {
        // A device that opens can record; the capture stops at once and nothing is kept.
        opened = input_.start(*device, [](const AudioInputBlock&) {}).ok();
        if (opened)
            input_.stop();
    } else if (device) {
        opened = true;  // already recording from it
    }
    // The answer is given before this method returns, so a caller must be ready to be called back
    // synchronously.
    granted(opened);
}

MicrophonePermissionCoordinator::MicrophonePermissionCoordinator(std::shared_ptr<MicrophoneAccess> access,
                                                                 QObject* parent)
    : QObject(parent)
    , access_(std::move(access))
{
}

MicrophonePermissionCoordinator::~MicrophonePermissionCoordinator() = default;

void MicrophonePermissionCoordinator::ensurePermission(const QString& trigger, std::function<void(bool)> completion)
{
    const MicrophoneAuthorizationStatus status = access_->status();
    switch (status) {
    case MicrophoneAuthorizationStatus::restricted:
    case MicrophoneAuthorizationStatus::denied:
        LogLine(QStringLiteral("[MicPermission]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Permission unavailable"))
            .group()
            .kv(QStringLiteral("trigger"), trigger)
            .group()
            .kv(QStringLiteral("status"), int(status));
        completion(false);
        return;
    case MicrophoneAuthorizationStatus::authorized:
        completion(true);
        return;
    case MicrophoneAuthorizationStatus::notDetermined:
        break;
    }
    // A later caller only adds its completion: two calls during one open request lead to a single
    // requestAccess, and both get its answer.
    if (inFlight_) {
        inFlight_->waiters.push_back(std::move(completion));
        return;
    }
    auto request = std::make_shared<InFlight>();
    request->waiters.push_back(std::move(completion));
    // Set before the request goes out, because the access object may answer from inside
    // requestAccess.
    inFlight_ = request;
    QPointer<MicrophonePermissionCoordinator> self(this);
    auto once = std::make_shared<bool>(false);
    access_->requestAccess([self, request, trigger, once](bool granted) {
        // The platform may answer on any thread and, in error, more than once: the first answer wins
        // and is handled on the main thread.
        QMetaObject::invokeMethod(
            self ? static_cast<QObject*>(self.data()) : qApp,
            [self, request, trigger, once, granted] {
                if (*once)
                    return;
                *once = true;
                LogLine(QStringLiteral("[MicPermission]"), QStringLiteral("🎙️"))
                    .text(QStringLiteral("requestAccess resolved"))
                    .group()
                    .kv(QStringLiteral("trigger"), trigger)
                    .group()
                    .kv(QStringLiteral("granted"), granted);
                // Cleared before the waiters run, so that one calling ensurePermission again
                // starts a fresh request instead of appending to the list being walked.
                if (self && self->inFlight_ == request)
                    self->inFlight_.reset();
                // The lambda shares ownership of the request, so the waiters are answered through
                // qApp even when the coordinator was gone before the answer came.
                for (auto& waiter : request->waiters)
                    waiter(granted);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace ploxen
