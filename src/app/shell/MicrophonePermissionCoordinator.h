#pragma once

#include "platform/AudioInput.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ploxen {

// The platform's microphone permission: its state and the one request that may change it.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;
    virtual MicrophoneAuthorizationStatus status() const = 0;
    // Asks for access; `granted` runs once, on the main thread, with the answer.
    virtual void requestAccess(std::function<void(bool granted)> granted) = 0;
};

// Over the audio input layer: there is no permission dialog on this platform, so the microphone
// is authorised when the default input device exists and offers a usable format, and a request
// opens that device once to find out.
class AudioInputMicrophoneAccess final : public MicrophoneAccess {
public:
    explicit AudioInputMicrophoneAccess(AudioInput& input) : input_(input) {}
    MicrophoneAuthorizationStatus status() const override { return input_.authorizationStatus(); }
    void requestAccess(std::function<void(bool granted)> granted) override;

private:
    AudioInput& input_;
};

// The single place that asks the system for the microphone, so that onboarding and the
// application delegate never raise two requests at once. Main thread only.
class MicrophonePermissionCoordinator final : public QObject {
    Q_OBJECT
public:
    explicit MicrophonePermissionCoordinator(std::shared_ptr<MicrophoneAccess> access, QObject* parent = nullptr);
    ~MicrophonePermissionCoordinator() override;

    MicrophoneAuthorizationStatus currentStatus() const { return access_->status(); }
    // Whether access is granted; a request while another is in flight joins it and gets the same
    // answer. `completion` runs on the main thread, possibly before this returns.
    void ensurePermission(const QString& trigger, std::function<void(bool granted)> completion);

    bool hasInFlightRequest() const { return inFlight_ != nullptr; }

private:
    struct InFlight {
        std::vector<std::function<void(bool)>> waiters;
    };

    std::shared_ptr<MicrophoneAccess> access_;
    std::shared_ptr<InFlight> inFlight_;
};

}  // namespace ploxen
