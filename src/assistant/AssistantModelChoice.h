#pragma once

// Which model the user chose for the chat's model replies (small talk, the fast reply, the model
// pass), and whether the on-device one is on this computer. The on-device choice holds while its
// model is not there: the chat says so and asks no other model, so nothing of the user's own data
// (the chat, what it remembers, the digest of their notes and reminders) goes to the cloud unless
// the user chose the cloud. Every other road that takes the user's words to a model or a search
// they did not name (a saved note's web lookup, a summary of their stored items, a meeting's
// summary) asks the same choice through `route()`; a research question or a web search the user
// asks for goes out as asked, whatever the choice.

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

    // Where such a road may take the user's words: the on-device model while it is chosen and
    // here, the cloud (or a web search) only in Cloud mode, nowhere while the chosen on-device
    // model is not here yet. A road with no on-device model of its own (the web lookup) then
    // simply does not run.
    enum class Route { onDevice, cloud, none };
    Route route() const;
    // Whether such a road may send the user's words off this computer: in Cloud mode only.
    bool mayLeaveTheComputer() const { return route() == Route::cloud; }
    // What the chat answers while the chosen on-device model is not there (that it is downloading,
    // or where to get it, and that nothing was sent to the cloud); none while a model answers.
    std::optional<QString> notThereReply() const;

    bool operator==(const AssistantModelChoice&) const = default;
};

}  // namespace ploxen
