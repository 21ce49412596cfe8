#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace ploxen {

// Whether the environment asks for an automation run at start-up. Only the master switch set to
// exactly "1" counts, so a stray variable left in a shell never changes how the application starts.
namespace QAAutomationAutorunPolicy {

inline const QString kMasterSwitch = QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION");
inline const QString kAutorunRecording = QStringLiteral("TUSKEL_QA_AUTORUN_RECORDING");
inline const QString kAutorunDictationText = QStringLiteral("TUSKEL_QA_AUTORUN_DICTATION_TEXT");
inline const QString kAutorunCommandText = QStringLiteral("TUSKEL_QA_AUTORUN_COMMAND_TEXT");
inline const QString kSkipAudioPrewarm = QStringLiteral("TUSKEL_QA_SKIP_AUDIO_PREWARM");
inline const QString kAutorunTargetBundle = QStringLiteral("TUSKEL_QA_AUTORUN_TARGET_BUNDLE");
inline const QString kTargetBundle = QStringLiteral("TUSKEL_QA_TARGET_BUNDLE");
inline const QString kAutorunTargetPid = QStringLiteral("TUSKEL_QA_AUTORUN_TARGET_PID");
inline const QString kAutorunStopFile = QStringLiteral("TUSKEL_QA_AUTORUN_STOP_FILE");
inline const QString kAutorunStartDelaySeconds = QStringLiteral("TUSKEL_QA_AUTORUN_START_DELAY_SECONDS");
inline const QString kAutorunStopTimeoutSeconds = QStringLiteral("TUSKEL_QA_AUTORUN_STOP_TIMEOUT_SECONDS");
inline const QString kAutorunStopAfterSeconds = QStringLiteral("TUSKEL_QA_AUTORUN_STOP_AFTER_SECONDS");
inline const QString kAudioFixtureRoot = QStringLiteral("TUSKEL_QA_AUDIO_FIXTURE_ROOT");
inline const QString kStatusFile = QStringLiteral("TUSKEL_QA_STATUS_FILE");
inline const QString kCaptureOutputFile = QStringLiteral("TUSKEL_QA_CAPTURE_OUTPUT_FILE");

// The master switch, exactly "1". Everything that lets another process type text, start a
// recording or run a command asks this; a stored preference never stands in for it.
bool isMasterSwitchOn(const QProcessEnvironment& environment);
// True when the master switch is exactly "1" and either the recording autorun is exactly "1" or
// the dictation or command text holds something besides white space.
bool isRequested(const QProcessEnvironment& environment);
// True when both the master switch and the prewarm skip are exactly "1".
bool shouldSkipAudioPrewarm(const QProcessEnvironment& environment);
// Seconds from a variable's value: absent gives `defaultValue`; otherwise the trimmed text parsed
// whole as a number, kept when finite and zero or more, else `defaultValue`.
double timeInterval(const std::optional<QString>& value, double defaultValue);
// A variable's value, or nothing when it is not set.
std::optional<QString> value(const QProcessEnvironment& environment, const QString& name);
// A decimal 32-bit signed integer with an optional sign, nothing else around it.
std::optional<qint32> processIdentifier(const std::optional<QString>& value);

}  // namespace QAAutomationAutorunPolicy

// Automation runs leave no transcript behind: no history entry, no failed entry, no retry audio.
namespace QAAutomationPersistencePolicy {

inline bool allowsTranscriptPersistence(bool isQAAutomation)
{
    return !isQAAutomation;
}

}  // namespace QAAutomationPersistencePolicy
}  // namespace ploxen
