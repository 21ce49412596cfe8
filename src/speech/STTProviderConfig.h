#pragma once

#include <QString>
#include <QStringList>

namespace ploxen {

// The settings of one recognizer, applied to its next recognition.
struct STTProviderConfig {
    QString language = QStringLiteral("auto");
    bool enableTimestamps = false;
    bool enableStreaming = false;
    double temperature = 0.0;
    int beamSize = 1;
    QStringList vocabularyHints;

    bool operator==(const STTProviderConfig&) const = default;
};

}  // namespace ploxen
