#include "records/AppNotifications.h"

#include "records/JsonCoding.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QVariant>

#include <cmath>

namespace ploxen::AppNotifications {

QList<QLatin1StringView> allNames()
{
    return {toggleRecording,
            recordingStateChanged,
            audioLevelUpdated,
            stopLockedRecording,
            transcriptionCompleted,
            transcriptionPartialResult,
            cancelRecording,
            showOnboarding,
            showWorkTimer,
            showNotes,
            showAssistantTab,
            showTranscriptionSettings,
            showReminders,
            showMeetingsTab,
            showMeetingSession,
            meetingHotkeyToggleRecording,
            meetingEscapeAction,
            meetingWindowVisibilityChanged,
            countdownTimerCompleted,
            assistantChatInputFocusChanged,
            ploxenTextInputFocusChanged,
            ploxenTextInputInject,
            ploxenTextInputInjectHandled,
            assistantCloseConnectedTools,
            tuskelShowAccountAuth,
            tuskelShowCentralAccountAuth,
            tuskelAuthDidComplete,
            tuskelBeginOnboardingHotkeySetup,
            tuskelOnboardingPromptOwnerActivated,
            tuskelOnboardingPromptOwnerDeactivated,
            tuskelOnboardingDidComplete};
}

void post(QLatin1StringView name, const QVariantMap& userInfo)
{
    post(NotificationCenter::shared(), name, userInfo);
}

void post(NotificationCenter& center, QLatin1StringView name, const QVariantMap& userInfo)
{
    center.post(QString(name), nullptr, userInfo);
}

void postMeetingEscape(NotificationCenter& center, QObject* window)
{
    post(center, meetingEscapeAction, {{QString(Key::window), QVariant::fromValue(window)}});
}

QObject* meetingEscapeWindow(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(QString(Key::window));
    return value.metaType() == QMetaType::fromType<QObject*>() ? value.value<QObject*>() : nullptr;
}

namespace {

std::optional<QVariant> present(const QVariantMap& userInfo, QLatin1StringView key)
{
    const auto it = userInfo.constFind(QString(key));
    if (it == userInfo.constEnd() || !it->isValid())
        return std::nullopt;
    return *it;
}

bool holds(const QVariant& value, QMetaType::Type type)
{
    return value.metaType().id() == type;
}

// Flags that travel only when true ("cancelled", "recoverable", "reset").
bool flagSet(const QVariantMap& userInfo, QLatin1StringView key)
{
    return boolValue(userInfo, key).value_or(false);
}

QVariantMap optionalUuidInfo(QLatin1StringView key, const std::optional<QUuid>& id)
{
    QVariantMap info;
    if (id)
        info.insert(QString(key), json::uuidString(*id));
    return info;
}

}  // namespace

std::optional<bool> boolValue(const QVariantMap& userInfo, QLatin1StringView key)
{
    const auto value = present(userInfo, key);
    if (!value || !holds(*value, QMetaType::Bool))
        return std::nullopt;
    return value->toBool();
}

std::optional<float> floatValue(const QVariantMap& userInfo, QLatin1StringView key)
{
    const auto value = present(userInfo, key);
    if (!value || !(holds(*value, QMetaType::Float) || holds(*value, QMetaType::Double)))
        return std::nullopt;
    const double number = value->toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return static_cast<float>(number);
}

std::optional<QString> stringValue(const QVariantMap& userInfo, QLatin1StringView key)
{
    const auto value = present(userInfo, key);
    if (!value || !holds(*value, QMetaType::QString))
        return std::nullopt;
    return value->toString();
}

std::optional<QUuid> uuidValue(const QVariantMap& userInfo, QLatin1StringView key)
{
    const auto text = stringValue(userInfo, key);
    if (!text)
        return std::nullopt;
    return json::parseUuid(*text);
}

QVariantMap audioLevelInfo(float level)
{
    return {{QString(Key::level), QVariant::fromValue(level)}};
}

std::optional<float> audioLevel(const QVariantMap& userInfo)
{
    return floatValue(userInfo, Key::level);
}

TranscriptionCompletion TranscriptionCompletion::succeeded()
{
    TranscriptionCompletion completion;
    completion.success = true;
    return completion;
}

TranscriptionCompletion TranscriptionCompletion::failed(QString error, bool recoverable)
{
    TranscriptionCompletion completion;
    completion.error = std::move(error);
    completion.recoverable = recoverable;
    return completion;
}

TranscriptionCompletion TranscriptionCompletion::resetResult()
{
    TranscriptionCompletion completion;
    completion.reset = true;
    return completion;
}

QVariantMap TranscriptionCompletion::userInfo() const
{
    if (reset)
        return {{QString(Key::reset), true}};
    QVariantMap info{{QString(Key::success), success}};
    if (!success) {
        info.insert(QString(Key::error), error);
        if (recoverable)
            info.insert(QString(Key::recoverable), true);
    }
    return info;
}

std::optional<TranscriptionCompletion> TranscriptionCompletion::fromUserInfo(const QVariantMap& userInfo)
{
    if (flagSet(userInfo, Key::reset))
        return resetResult();
    const auto success = boolValue(userInfo, Key::success);
    if (!success)
        return std::nullopt;
    if (*success)
        return succeeded();
    return failed(stringValue(userInfo, Key::error).value_or(QString()), flagSet(userInfo, Key::recoverable));
}

QVariantMap TranscriptionPartialResult::userInfo() const
{
    return {{QString(Key::text), text}, {QString(Key::progress), QVariant::fromValue(progress)}};
}

std::optional<TranscriptionPartialResult> TranscriptionPartialResult::fromUserInfo(const QVariantMap& userInfo)
{
    const auto text = stringValue(userInfo, Key::text);
    const auto progress = floatValue(userInfo, Key::progress);
    if (!text || !progress)
        return std::nullopt;
    return TranscriptionPartialResult{*text, *progress};
}

QVariantMap showNotesInfo(const std::optional<QUuid>& noteId)
{
    return optionalUuidInfo(Key::noteId, noteId);
}

std::optional<QUuid> noteId(const QVariantMap& userInfo)
{
    return uuidValue(userInfo, Key::noteId);
}

QVariantMap showRemindersInfo(const std::optional<QUuid>& reminderId)
{
    return optionalUuidInfo(Key::reminderId, reminderId);
}

std::optional<QUuid> reminderId(const QVariantMap& userInfo)
{
    return uuidValue(userInfo, Key::reminderId);
}

QVariantMap showMeetingSessionInfo(const QUuid& sessionId)
{
    return optionalUuidInfo(Key::sessionId, sessionId);
}

std::optional<QUuid> sessionId(const QVariantMap& userInfo)
{
    return uuidValue(userInfo, Key::sessionId);
}

QString toString(PloxenTextInputTarget target)
{
    switch (target) {
    case PloxenTextInputTarget::noteEditor:
        return QStringLiteral("noteEditor");
    case PloxenTextInputTarget::assistantComposer:
        return QStringLiteral("assistantComposer");
    }
    return {};
}

std::optional<PloxenTextInputTarget> ploxenTextInputTargetFromString(const QString& raw)
{
    for (PloxenTextInputTarget target : {PloxenTextInputTarget::noteEditor, PloxenTextInputTarget::assistantComposer}) {
        if (toString(target) == raw)
            return target;
    }
    return std::nullopt;
}

QVariantMap PloxenTextInputFocusChange::userInfo() const
{
    return {{QString(Key::focused), focused}, {QString(Key::target), toString(target)}};
}

std::optional<PloxenTextInputFocusChange> PloxenTextInputFocusChange::fromUserInfo(const QVariantMap& userInfo)
{
    const auto focused = boolValue(userInfo, Key::focused);
    const auto target = ploxenTextInputTargetFromString(stringValue(userInfo, Key::target).value_or(QString()));
    if (!focused || !target)
        return std::nullopt;
    return PloxenTextInputFocusChange{*focused, *target};
}

QVariantMap PloxenTextInputInjection::userInfo() const
{
    QVariantMap info{{QString(Key::text), text},
                     {QString(Key::target), toString(target)},
                     {QString(Key::injectionMode), toString(injectionMode)}};
    if (!previousPreviewText.isEmpty())
        info.insert(QString(Key::previousPreviewText), previousPreviewText);
    if (injectionId)
        info.insert(QString(Key::injectionId), injectionId->toString(QUuid::WithoutBraces));
    return info;
}

std::optional<PloxenTextInputInjection> PloxenTextInputInjection::fromUserInfo(const QVariantMap& userInfo)
{
    const auto text = stringValue(userInfo, Key::text);
    const auto target = ploxenTextInputTargetFromString(stringValue(userInfo, Key::target).value_or(QString()));
    const auto mode = ploxenTextInjectionModeFromString(stringValue(userInfo, Key::injectionMode).value_or(QString()));
    if (!text || !target || !mode)
        return std::nullopt;
    PloxenTextInputInjection injection{*text, *target, *mode,
                                       stringValue(userInfo, Key::previousPreviewText).value_or(QString()), std::nullopt};
    if (const auto id = stringValue(userInfo, Key::injectionId)) {
        const QUuid parsed = QUuid::fromString(*id);
        if (!parsed.isNull())
            injection.injectionId = parsed;
    }
    return injection;
}

QVariantMap PloxenTextInputInjectionReceipt::userInfo() const
{
    return {{QString(Key::injectionId), injectionId.toString(QUuid::WithoutBraces)}, {QString(Key::accepted), accepted}};
}

std::optional<PloxenTextInputInjectionReceipt> PloxenTextInputInjectionReceipt::fromUserInfo(const QVariantMap& userInfo)
{
    const auto id = stringValue(userInfo, Key::injectionId);
    const auto accepted = boolValue(userInfo, Key::accepted);
    if (!id || !accepted)
        return std::nullopt;
    const QUuid parsed = QUuid::fromString(*id);
    if (parsed.isNull())
        return std::nullopt;
    return PloxenTextInputInjectionReceipt{parsed, *accepted};
}

QVariantMap SignInLaunchIntentInfo::userInfo() const
{
    QVariantMap info{{QString(Key::mode), mode}};
    if (provider)
        info.insert(QString(Key::provider), *provider);
    return info;
}

std::optional<SignInLaunchIntentInfo> SignInLaunchIntentInfo::fromUserInfo(const QVariantMap& userInfo)
{
    const auto mode = stringValue(userInfo, Key::mode);
    if (!mode)
        return std::nullopt;
    return SignInLaunchIntentInfo{*mode, stringValue(userInfo, Key::provider)};
}

}  // namespace ploxen::AppNotifications
