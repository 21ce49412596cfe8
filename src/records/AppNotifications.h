#pragma once

// The application-wide notification names, their information keys and typed helpers to build and
// read their information maps, so that a poster and its observers in different subsystems agree.
//
// Every notification here is posted through NotificationCenter with no sender. A notification
// posted off the main thread is delivered on the main thread later; that is how the text-input
// injection always reaches the application's own inputs on the main thread. Observers treat a
// missing key, or a value of another type, as absent: the readers below return nothing then.

#include "records/PloxenTextInjectionMode.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>

class QObject;

namespace ploxen {

class NotificationCenter;

namespace AppNotifications {

// Names, in declaration order; each string is exactly its identifier.
inline constexpr QLatin1StringView toggleRecording("toggleRecording");
inline constexpr QLatin1StringView recordingStateChanged("recordingStateChanged");
inline constexpr QLatin1StringView audioLevelUpdated("audioLevelUpdated");
inline constexpr QLatin1StringView stopLockedRecording("stopLockedRecording");
inline constexpr QLatin1StringView transcriptionCompleted("transcriptionCompleted");
inline constexpr QLatin1StringView transcriptionPartialResult("transcriptionPartialResult");
inline constexpr QLatin1StringView cancelRecording("cancelRecording");
inline constexpr QLatin1StringView showOnboarding("showOnboarding");
inline constexpr QLatin1StringView showWorkTimer("showWorkTimer");
inline constexpr QLatin1StringView showNotes("showNotes");
inline constexpr QLatin1StringView showAssistantTab("showAssistantTab");
inline constexpr QLatin1StringView showTranscriptionSettings("showTranscriptionSettings");
inline constexpr QLatin1StringView showReminders("showReminders");
inline constexpr QLatin1StringView showMeetingsTab("showMeetingsTab");
inline constexpr QLatin1StringView showMeetingSession("showMeetingSession");
inline constexpr QLatin1StringView meetingHotkeyToggleRecording("meetingHotkeyToggleRecording");
inline constexpr QLatin1StringView meetingEscapeAction("meetingEscapeAction");
inline constexpr QLatin1StringView meetingWindowVisibilityChanged("meetingWindowVisibilityChanged");
inline constexpr QLatin1StringView countdownTimerCompleted("countdownTimerCompleted");
inline constexpr QLatin1StringView assistantChatInputFocusChanged("assistantChatInputFocusChanged");
inline constexpr QLatin1StringView ploxenTextInputFocusChanged("ploxenTextInputFocusChanged");
inline constexpr QLatin1StringView ploxenTextInputInject("ploxenTextInputInject");
// The input's answer to ploxenTextInputInject, posted while that notification is delivered.
inline constexpr QLatin1StringView ploxenTextInputInjectHandled("ploxenTextInputInjectHandled");
inline constexpr QLatin1StringView assistantCloseConnectedTools("assistantCloseConnectedTools");
inline constexpr QLatin1StringView tuskelShowAccountAuth("tuskelShowAccountAuth");
inline constexpr QLatin1StringView tuskelShowCentralAccountAuth("tuskelShowCentralAccountAuth");
inline constexpr QLatin1StringView tuskelAuthDidComplete("tuskelAuthDidComplete");
inline constexpr QLatin1StringView tuskelBeginOnboardingHotkeySetup("tuskelBeginOnboardingHotkeySetup");
inline constexpr QLatin1StringView tuskelOnboardingPromptOwnerActivated("tuskelOnboardingPromptOwnerActivated");
inline constexpr QLatin1StringView tuskelOnboardingPromptOwnerDeactivated("tuskelOnboardingPromptOwnerDeactivated");
inline constexpr QLatin1StringView tuskelOnboardingDidComplete("tuskelOnboardingDidComplete");

// Every name above, in declaration order.
QList<QLatin1StringView> allNames();

// Information keys.
namespace Key {
inline constexpr QLatin1StringView isRecording("isRecording");
inline constexpr QLatin1StringView isLocked("isLocked");
inline constexpr QLatin1StringView cancelled("cancelled");
inline constexpr QLatin1StringView badgeAppName("badgeAppName");
inline constexpr QLatin1StringView badgeAppIcon("badgeAppIcon");
inline constexpr QLatin1StringView level("level");
inline constexpr QLatin1StringView success("success");
inline constexpr QLatin1StringView error("error");
inline constexpr QLatin1StringView recoverable("recoverable");
inline constexpr QLatin1StringView reset("reset");
inline constexpr QLatin1StringView text("text");
inline constexpr QLatin1StringView progress("progress");
inline constexpr QLatin1StringView noteId("noteId");
inline constexpr QLatin1StringView reminderId("reminderId");
inline constexpr QLatin1StringView sessionId("sessionId");
inline constexpr QLatin1StringView isVisible("isVisible");
inline constexpr QLatin1StringView focused("focused");
inline constexpr QLatin1StringView target("target");
inline constexpr QLatin1StringView injectionMode("injectionMode");
inline constexpr QLatin1StringView previousPreviewText("previousPreviewText");
inline constexpr QLatin1StringView injectionId("injectionId");
inline constexpr QLatin1StringView accepted("accepted");
inline constexpr QLatin1StringView mode("mode");
inline constexpr QLatin1StringView provider("provider");
inline constexpr QLatin1StringView window("window");
}  // namespace Key

// Posts `name` with no sender to `center` (the application's own by default).
void post(QLatin1StringView name, const QVariantMap& userInfo = {});
void post(NotificationCenter& center, QLatin1StringView name, const QVariantMap& userInfo = {});

// Typed reads of one value; nothing when the key is missing or holds another type.
std::optional<bool> boolValue(const QVariantMap& userInfo, QLatin1StringView key);
// A single-precision number; a finite double is accepted too.
std::optional<float> floatValue(const QVariantMap& userInfo, QLatin1StringView key);
std::optional<QString> stringValue(const QVariantMap& userInfo, QLatin1StringView key);
// Hyphenated UUID text, either case.
std::optional<QUuid> uuidValue(const QVariantMap& userInfo, QLatin1StringView key);

// meetingEscapeAction: the window of ours where nothing took the Escape, which only the meeting
// screen showing in that window answers. The window is an identity to compare, never reached
// through; none when the key is missing.
void postMeetingEscape(NotificationCenter& center, QObject* window);
QObject* meetingEscapeWindow(const QVariantMap& userInfo);

// audioLevelUpdated
QVariantMap audioLevelInfo(float level);
std::optional<float> audioLevel(const QVariantMap& userInfo);

// transcriptionCompleted: a result (success, or a failure with its error, perhaps recoverable),
// or a reset of the shown result, which is not a failure.
struct TranscriptionCompletion {
    bool reset = false;
    bool success = false;
    QString error;             // failures only
    bool recoverable = false;  // the recording was kept for a retry

    static TranscriptionCompletion succeeded();
    static TranscriptionCompletion failed(QString error, bool recoverable = false);
    static TranscriptionCompletion resetResult();

    bool isFailure() const { return !reset && !success; }

    QVariantMap userInfo() const;
    // Nothing when neither "reset" (true) nor "success" is there.
    static std::optional<TranscriptionCompletion> fromUserInfo(const QVariantMap& userInfo);

    friend bool operator==(const TranscriptionCompletion&, const TranscriptionCompletion&) = default;
};

// transcriptionPartialResult
struct TranscriptionPartialResult {
    QString text;
    float progress = 0;

    QVariantMap userInfo() const;
    static std::optional<TranscriptionPartialResult> fromUserInfo(const QVariantMap& userInfo);
};

// showNotes, showReminders: the id is optional; an id that is missing or not a UUID opens no
// particular item, and the section is shown all the same.
QVariantMap showNotesInfo(const std::optional<QUuid>& noteId);
std::optional<QUuid> noteId(const QVariantMap& userInfo);
QVariantMap showRemindersInfo(const std::optional<QUuid>& reminderId);
std::optional<QUuid> reminderId(const QVariantMap& userInfo);
// showMeetingSession
QVariantMap showMeetingSessionInfo(const QUuid& sessionId);
std::optional<QUuid> sessionId(const QVariantMap& userInfo);

// The application's own text inputs.
enum class PloxenTextInputTarget {
    noteEditor,         // "noteEditor"
    assistantComposer,  // "assistantComposer"
};
QString toString(PloxenTextInputTarget target);
std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw);

// ploxenTextInputFocusChanged
struct PloxenTextInputFocusChange {
    bool focused = false;
    PloxenTextInputTarget target = PloxenTextInputTarget::noteEditor;

    QVariantMap userInfo() const;
    static std::optional<PloxenTextInputFocusChange> fromUserInfo(const QVariantMap& userInfo);
};

// ploxenTextInputInject
struct PloxenTextInputInjection {
    QString text;
    PloxenTextInputTarget target = PloxenTextInputTarget::noteEditor;
    PloxenTextInjectionMode injectionMode = PloxenTextInjectionMode::append;
    QString previousPreviewText;  // sent only when not empty
    // Names this injection in the receiving input's answer; sent only when present.
    std::optional<QUuid> injectionId;

    QVariantMap userInfo() const;
    static std::optional<PloxenTextInputInjection> fromUserInfo(const QVariantMap& userInfo);
};

// ploxenTextInputInjectHandled: the input named by the injection's target answers whether it took
// the text. Delivery counts the text as inserted only on this answer.
struct PloxenTextInputInjectionReceipt {
    QUuid injectionId;
    bool accepted = false;

    QVariantMap userInfo() const;
    static std::optional<PloxenTextInputInjectionReceipt> fromUserInfo(const QVariantMap& userInfo);
};

// tuskelShowCentralAccountAuth: the sign-in launch intent travels as "mode" and, for a social
// sign-in, "provider". Whether the texts name a valid intent is the account subsystem's decision.
struct SignInLaunchIntentInfo {
    QString mode;
    std::optional<QString> provider;

    QVariantMap userInfo() const;
    // Nothing when "mode" is missing.
    static std::optional<SignInLaunchIntentInfo> fromUserInfo(const QVariantMap& userInfo);
};

}  // namespace AppNotifications

}  // namespace ploxen
