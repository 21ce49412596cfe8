#pragma once

#include <QStringList>

namespace ploxen {

// What the wake-phrase listener is configured with.
struct WakeWordConfig {
    static constexpr float kMinimumSensitivity = 0.3f;
    static constexpr float kMaximumSensitivity = 0.95f;

    bool enabled = false;
    float sensitivity = 0.65f;
    QStringList phrases = defaultWakePhrases();
    bool stopPhrasesEnabled = true;

    // The application's name, alone and greeted. A stored list of phrases is the user's and is
    // used as stored, also one that names the application by its former name.
    static QStringList defaultWakePhrases();
    static QStringList defaultStopPhrases();
    static WakeWordConfig defaultConfig() { return {}; }

    // Sensitivity within 0.3 to 0.95; a NaN becomes the default rather than passing through.
    WakeWordConfig clamped() const;

    bool operator==(const WakeWordConfig&) const = default;
};

}  // namespace ploxen
