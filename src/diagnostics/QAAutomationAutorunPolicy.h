#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace ploxen {

// Whether the environment asks for an automation run at start-up. Only the master switch set to
// exactly "1" counts, so a stray variable left in a shell never changes how the application starts.
namespace QAAutomationAutorunPolicy {

inline const QString kMasterSwitch = QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION");
inline const QString kAutorunRecording = QStringLiteral("TUSKEL_QA_AUTORUN_RECORDING");
inline const QString kAutorunDictationText = QStringLiteral("TUSKEL_QA_AUTORUN_DICTATION_TEXT");
inline const QString kAutorunCommandText = QStringLiteral("TUSKEL_QA_AUTORUN_COMMAND_TEXT");
inline const QString kSkipAudioPrewarm = QStringLiteral("TUSKEL_QA_SKIP_AUDIO_PREWARM");

// True when the master switch is exactly "1" and either the recording autorun is exactly "1" or
// the dictation or command text holds something besides white space.
bool isRequested(const QProcessEnvironment& environment);
// True when both the master switch and the prewarm skip are exactly "1".
bool shouldSkipAudioPrewarm(const QProcessEnvironment& environment);

}  // namespace QAAutomationAutorunPolicy
}  // namespace ploxen
