#pragma once

#include "settings/AccountDataScope.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

// What the dictation microphone asks of the parts around it. Every member may be left empty: the
// engine then skips that step (no latency mark, no warning sound, no saved copy).
struct AudioEngineServices {
    // The token of the trigger press being traced for trigger-to-pill latency, if any.
    std::function<std::optional<QUuid>()> currentLatencyToken;
    // Records one timing mark of that trace.
    std::function<void(const QString& mark, const std::optional<QUuid>& token, const QMap<QString, QString>& details)>
        logLatencyMark;
    // The locked-mode limit warning sound.
    std::function<void()> playLimitWarning;
    // Whether delivered dictations are also saved to disk (read once per delivered recording).
    std::function<bool()> saveAudioRecordings;
    // Saves a delivered WAV image for its owner; gives the file name written, if any.
    std::function<std::optional<QString>(const QByteArray& wav, const AccountDataLease& owner)> saveRecording;
    // The input held open after a recording has closed, no recording having come: the dictation
    // side of the application is at rest.
    std::function<void()> inputClosedAtRest;
};

}  // namespace ploxen
