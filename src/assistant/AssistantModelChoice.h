#pragma once

// Which model the user chose for the chat's model replies (small talk, the fast reply, the model
// pass), and whether the on-device one is on this computer. The on-device choice holds while its
// model is not there: the chat says so and asks no other model, so nothing of the user's own data
// (the chat, what it remembers, the digest of their notes and reminders) goes to the cloud unless
// the user chose the cloud.

#include <QString>

#include <optional>

namespace ploxen {

struct AssistantModelChoice {
    enum class Kind {
        onDevice,             // Local mode, its model on this computer
        onDeviceDownloading,  // Local mode, its model being downloaded
        onDeviceMissing,      // Local mode, its model not on this computer (or none chosen)
        cloud,                // Cloud mode
    };
    Kind kind = Kind::onDevice;
    // How much of the model has arrived while it downloads, 0 to 1.
    double downloaded = 0.0;

    static AssistantModelChoice onDeviceModel() { return {Kind::onDevice, 0.0}; }
    static AssistantModelChoice downloading(double fraction) { return {Kind::onDeviceDownloading, fraction}; }
    static AssistantModelChoice missing() { return {Kind::onDeviceMissing, 0.0}; }
    static AssistantModelChoice cloudModel() { return {Kind::cloud, 0.0}; }

    bool chosenOnDevice() const { return kind != Kind::cloud; }
    // What the chat answers while the chosen on-device model is not there (that it is downloading,
    // or where to get it, and that nothing was sent to the cloud); none while a model answers.
    std::optional<QString> notThereReply() const;

    bool operator==(const AssistantModelChoice&) const = default;
};

}  // namespace ploxen
