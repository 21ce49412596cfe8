#pragma once

#include <QList>
#include <QString>

namespace ploxen {
struct EffectiveTranscriptionModeSnapshot;
}

namespace ploxen {

// What a status-menu entry does when chosen; `none` for entries that only show text.
enum class StatusMenuAction {
    none,
    toggleRecording,
    togglePauseResumeWorkTimer,
    stopWorkTimerFromMenu,
    // The status line of a finished countdown waiting for an answer: its card again.
    showFinishedCountdown,
    openWorkTimerFromMenu,
    giveFeedback,
    openAccount,
    openPloxenHome,
    openSettingsAction,
    checkForUpdates,
    quitApp,
    retrySpeechModelSetup,
};

QString toString(StatusMenuAction action);

// One line of the status menu. The key equivalent is a single character used with the menu's
// default modifier (Control on this platform).
struct StatusMenuEntry {
    bool isSeparator = false;
    QString title;
    QString keyEquivalent;
    StatusMenuAction action = StatusMenuAction::none;
    bool enabled = true;
    bool checked = false;

    static StatusMenuEntry separator();

    friend bool operator==(const StatusMenuEntry&, const StatusMenuEntry&) = default;
};

// Titles and enabled states of the three work-timer entries, as the work timer decides them.
struct WorkTimerMenuState {
    QString statusTitle;
    QString pauseResumeTitle;
    bool pauseResumeEnabled = true;
    bool stopEnabled = true;
    // The status line is a finished countdown's, chosen to show its card; otherwise it only tells.
    bool statusShowsFinishedCountdown = false;

    friend bool operator==(const WorkTimerMenuState&, const WorkTimerMenuState&) = default;
};

// How the on-device speech model stands, as the tray shows it: the menu line (which retries the
// setup when it failed) and the icon's tooltip.
struct SpeechModelMenuState {
    QString title;
    bool retryEnabled = false;
    QString toolTip;

    // From how transcription stands: the cloud in use, or the on-device setup's progress, failure
    // (with its reason in the tooltip) or readiness.
    static SpeechModelMenuState from(const EffectiveTranscriptionModeSnapshot& mode);
    friend bool operator==(const SpeechModelMenuState&, const SpeechModelMenuState&) = default;
};

// The status menu as data: the tray renders it, tests read it. The structure is fixed when built;
// later changes only retitle or enable the entries kept in a slot.
class StatusMenuModel {
public:
    // The entries the application retitles after the menu is built.
    enum class Slot { recording, speechModel, workTimerStatus, workTimerPauseResume, workTimerStop, version, update };

    // The entries in their order and state at creation: the recording entry, the speech model's
    // line, the work timer, feedback, account, home, settings, version, updates and quit.
    explicit StatusMenuModel(const QString& versionText = {}, const QString& updateTitle = {});

    const QList<StatusMenuEntry>& entries() const { return entries_; }
    int indexOf(Slot slot) const;
    const StatusMenuEntry& entry(Slot slot) const { return entries_.at(indexOf(slot)); }

    // "Start Recording" while idle, "Stop Recording" while a recording runs.
    void setRecording(bool isRecording);
    void applyWorkTimer(const WorkTimerMenuState& state);
    void setVersionTitle(const QString& title);
    void setUpdateTitle(const QString& title);
    void applySpeechModel(const SpeechModelMenuState& state);

    friend bool operator==(const StatusMenuModel&, const StatusMenuModel&) = default;

private:
    QList<StatusMenuEntry> entries_;
};

}  // namespace ploxen
