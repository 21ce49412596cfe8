/*
 * Builds the tray menu as a fixed list of entries and rewrites selected ones in place as the
 * application's state changes. The constructor lays the list out once; the setters then reach
 * their entries through `indexOf`, whose numbers are positions in that list. No setter adds,
 * removes or moves an entry, which keeps those positions valid. Speech model text is worked out
 * separately, by `SpeechModelMenuState::from`, and its result is handed to `applySpeechModel`.
 */
#include "app/shell/StatusMenuModel.h"

#include "speech/TranscriptionSnapshots.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

StatusMenuEntry item(const QString& title, const QString& key, StatusMenuAction action, bool enabled = true)
{
    StatusMenuEntry entry;
    entry.title = title;
    entry.keyEquivalent = key;
    entry.action = action;
    entry.enabled = enabled;
    return entry;
}

}  // namespace

QString toString(StatusMenuAction action)
{
    switch (action) {
    case StatusMenuAction::none: return QStringLiteral("none");
    case StatusMenuAction::toggleRecording: return QStringLiteral("toggleRecording");
    case StatusMenuAction::togglePauseResumeWorkTimer: return QStringLiteral("togglePauseResumeWorkTimer");
    case StatusMenuAction::stopWorkTimerFromMenu: return QStringLiteral("stopWorkTimerFromMenu");
    case StatusMenuAction::showFinishedCountdown: return QStringLiteral("showFinishedCountdown");
    case StatusMenuAction::openWorkTimerFromMenu: return QStringLiteral("openWorkTimerFromMenu");
    case StatusMenuAction::giveFeedback: return QStringLiteral("giveFeedback");
    case StatusMenuAction::openAccount: return QStringLiteral("openAccount");
    case StatusMenuAction::openPloxenHome: return QStringLiteral("openPloxenHome");
    case StatusMenuAction::openSettingsAction: return QStringLiteral("openSettingsAction");
    case StatusMenuAction::checkForUpdates: return QStringLiteral("checkForUpdates");
    case StatusMenuAction::quitApp: return QStringLiteral("quitApp");
    case StatusMenuAction::retrySpeechModelSetup: return QStringLiteral("retrySpeechModelSetup");
    }
    // Reached only by a value that is no enumerator, since each case above returns.
    return QStringLiteral("none");
}

StatusMenuEntry StatusMenuEntry::separator()
{
    StatusMenuEntry entry;
    entry.isSeparator = true;
    // A separator can't be chosen: it is disabled and its action stays `none`.
    entry.enabled = false;
    return entry;
}

StatusMenuModel::StatusMenuModel(const QString& versionText, const QString& updateTitle)
{
    using A = StatusMenuAction;
    // The order here is tied to the numbers in `indexOf`, and separators take a position too. An
    // entry inserted after "Stop Timer", for example, would move the version line from 14 to 15,
    // so the numbers for version and update would have to move with it.
    entries_ = {
        item(QStringLiteral("Start Recording"), QStringLiteral("r"), A::toggleRecording),
        item(QStringLiteral("Speech model not downloaded yet"), {}, A::retrySpeechModelSetup, false),
        StatusMenuEntry::separator(),
        item(QStringLiteral("Work Timer: Inactive"), {}, A::none, false),
        item(QStringLiteral("Pause Timer"), {}, A::togglePauseResumeWorkTimer),
        item(QStringLiteral("Stop Timer"), {}, A::stopWorkTimerFromMenu),
        item(QStringLiteral("Open Work Timer"), {}, A::openWorkTimerFromMenu),
        StatusMenuEntry::separator(),
        item(QStringLiteral("Give Feedback"), {}, A::giveFeedback),
        // The account popover, opened here: this desktop has no sidebar with an account button.
        item(QStringLiteral("Account..."), {}, A::openAccount),
        item(QStringLiteral("Open Ploxen Home"), {}, A::openPloxenHome),
        StatusMenuEntry::separator(),
        item(QStringLiteral("Settings..."), QStringLiteral(","), A::openSettingsAction),
        StatusMenuEntry::separator(),
        item(versionText, {}, A::none, false),
        item(updateTitle, {}, A::checkForUpdates),
        StatusMenuEntry::separator(),
        item(QStringLiteral("Quit Ploxen"), QStringLiteral("q"), A::quitApp),
    };
}

// Gives the zero-based position of a slot in the constructor's list. Position 2 is skipped because
// the first separator sits there; the jump from 5 to 14 passes over entries that keep their
// initial title and state.
int StatusMenuModel::indexOf(Slot slot) const
{
    switch (slot) {
    case Slot::recording: return 0;
    case Slot::speechModel: return 1;
    case Slot::workTimerStatus: return 3;
    case Slot::workTimerPauseResume: return 4;
    case Slot::workTimerStop: return 5;
    case Slot::version: return 14;
    case Slot::update: return 15;
    }
    return 0;
}

void StatusMenuModel::setRecording(bool isRecording)
{
    // Only the title changes; the action stays `toggleRecording` in both states, so whoever
    // handles it has to know whether a recording is running.
    entries_[indexOf(Slot::recording)].title = isRecording ? QStringLiteral("Stop Recording") : QStringLiteral("Start Recording");
}

void StatusMenuModel::applyWorkTimer(const WorkTimerMenuState& state)
{
    StatusMenuEntry& status = entries_[indexOf(Slot::workTimerStatus)];
    status.title = state.statusTitle;
    status.enabled = state.statusShowsFinishedCountdown;
    // Set in both directions, so that once the finished countdown is answered the line goes back
    // to `none` instead of keeping the action that shows its card.
    status.action = state.statusShowsFinishedCountdown ? StatusMenuAction::showFinishedCountdown : StatusMenuAction::none;
    StatusMenuEntry& pause = entries_[indexOf(Slot::workTimerPauseResume)];
    pause.title = state.pauseResumeTitle;
    pause.enabled = state.pauseResumeEnabled;
    // Stop has one fixed title, so only its enabled state follows the timer.
    entries_[indexOf(Slot::workTimerStop)].enabled = state.stopEnabled;
}

void StatusMenuModel::setVersionTitle(const QString& title)
{
    entries_[indexOf(Slot::version)].title = title;
}

void StatusMenuModel::setUpdateTitle(const QString& title)
{
    entries_[indexOf(Slot::update)].title = title;
}

void StatusMenuModel::applySpeechModel(const SpeechModelMenuState& state)
{
    StatusMenuEntry& entry = entries_[indexOf(Slot::speechModel)];
    entry.title = state.title;
    // The retry action was attached at construction and stays on the entry in every state; this
    // flag alone decides whether it can be chosen.
    entry.enabled = state.retryEnabled;
}

// Turns the transcription state into the menu line and tooltip. Retry is enabled for a failed
// setup only; the other results leave the line as plain information.
SpeechModelMenuState SpeechModelMenuState::from(const EffectiveTranscriptionModeSnapshot& mode)
{
    using Kind = LocalTranscriptionSetupState::Kind;
    const QString app = QStringLiteral("Ploxen");
    // Tested first, so while the cloud is in use even a failed on-device setup neither shows in
    // the menu nor offers a retry.
    if (mode.usesCloud)
        return {QStringLiteral("Transcription in the cloud"), false, app};
    const LocalTranscriptionSetupSnapshot& setup = mode.localSetup;
    // Adds the percentage when the setup reports progress and returns the text unchanged when it
    // has none.
    const auto percent = [&setup](const QString& text) {
        const std::optional<double> p = setup.progress();
        // Truncates rather than rounds, so 100% appears only when progress is complete: 0.456
        // shows as 45% and 0.999 as 99%. Clamping comes first, which turns 1.2 into 100%.
        return p ? text + QStringLiteral(" (%1%)").arg(static_cast<int>(std::trunc(std::clamp(*p, 0.0, 1.0) * 100))) : text;
    };
    switch (setup.state.kind()) {
    case Kind::downloadingAssets: return {percent(QStringLiteral("Downloading speech model…")), false, app};
    case Kind::verifyingAssets: return {percent(QStringLiteral("Verifying speech model…")), false, app};
    case Kind::initializingRuntime: return {percent(QStringLiteral("Loading speech model…")), false, app};
    case Kind::missingAssets: return {QStringLiteral("Speech model not downloaded yet"), false, app};
    case Kind::ready: return {QStringLiteral("Speech model ready"), false, app};
    case Kind::failed:
        // A present cache means the failure is worded as one of loading, an absent one as a failed
        // download. Both offer the same retry, and the tooltip adds the setup's subtitle after the
        // application's name.
        return {setup.cachePresent ? QStringLiteral("Speech model failed to load – Retry")
                                   : QStringLiteral("Speech model download failed – Retry"),
                true, app + QStringLiteral(": ") + setup.subtitle()};
    }
    // A kind matched by no case gives an empty title, a disabled entry and an empty tooltip.
    return {};
}

}  // namespace ploxen
