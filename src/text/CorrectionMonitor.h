#pragma once

// Watches the one text field a dictation went into for a short while after the insertion and
// turns the user's own fix of a misrecognised word into a dictionary suggestion. It reads only
// that field, through the accessibility interface (its text-changed events, and a slow poll where
// the application sends none); it installs no key or mouse monitor and never reads the clipboard,
// and it never reads a password field. One watch at a time: a new insertion replaces the last.
//
// Main thread only. Time comes from the injected scheduler, so tests drive it with virtual time.

#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "text/CorrectionPairDetection.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class CorrectionMonitor {
public:
    struct Environment {
        Accessibility* accessibility = nullptr;
        Scheduler* scheduler = nullptr;
        // Hands a found pair to the dictionary as an automatically found correction (a suggestion
        // the user confirms); false when the dictionary refuses it.
        std::function<bool(const LearnedCorrection&)> registerSuggestion;
        // Tells the user, with a way to accept the suggestion at once.
        std::function<void(const LearnedCorrection&)> showFeedback;
    };

    // What arming does with a candidate field.
    enum class ArmKind { watchWithBaseline, watchAwaitingReadableBaseline, retry };
    struct ObservationArmDisposition {
        ArmKind kind = ArmKind::retry;
        QString baseline;
        friend bool operator==(const ObservationArmDisposition&, const ObservationArmDisposition&) = default;
    };
    // What a change of the field's text means.
    enum class ChangeKind { captureInjectedBaseline, scheduleLearning, ignore };
    struct ObservedValueChangeDisposition {
        ChangeKind kind = ChangeKind::ignore;
        QString value;
        friend bool operator==(const ObservedValueChangeDisposition&, const ObservedValueChangeDisposition&) = default;
    };

    static constexpr Duration kDebounce = std::chrono::milliseconds(2400);
    static constexpr Duration kMinimumLearningDelay = std::chrono::milliseconds(3200);
    static constexpr Duration kInitialArmDelay = std::chrono::milliseconds(350);
    static constexpr Duration kArmRetryDelay = std::chrono::milliseconds(250);
    static constexpr int kMaxArmAttempts = 8;
    static constexpr Duration kBaselinePollInterval = std::chrono::milliseconds(250);
    static constexpr Duration kPollInterval = std::chrono::seconds(1);
    static constexpr Duration kWatchDuration = std::chrono::seconds(45);
    // An evaluation this close to due runs at once instead of being put off again.
    static constexpr Duration kEvaluationSlack = std::chrono::milliseconds(50);

    explicit CorrectionMonitor(Environment environment);
    ~CorrectionMonitor();
    CorrectionMonitor(const CorrectionMonitor&) = delete;
    CorrectionMonitor& operator=(const CorrectionMonitor&) = delete;

    // Starts watching after `insertedText` went into `preferredElement` (else the focused editable
    // field of `preferredProcess`, else of whichever application has the focus). With
    // `awaitInjectedBaseline` the insertion is a paste that may not have landed yet: the first
    // readable change is the pasted text, not the user's edit.
    void beginMonitoring(const QString& insertedText, std::optional<AccessibleElement> preferredElement = std::nullopt,
                         std::optional<qint64> preferredProcess = std::nullopt, bool awaitInjectedBaseline = false);
    void stopMonitoring();

    bool isMonitoring() const { return startedAt_.has_value(); }
    std::optional<AccessibleElement> observedElement() const { return observedElement_; }

    static ObservationArmDisposition classifyObservationArmState(const std::optional<QString>& currentValue,
                                                                 bool awaitingInjectedBaseline);
    static ObservedValueChangeDisposition classifyObservedValueChange(const QString& previousValue, const QString& currentValue,
                                                                      bool awaitingInjectedBaseline);

private:
    void armObservation(Duration delay, int attempt);
    void attemptArm(int attempt);
    void retryArm(int attempt);
    void watch(const AccessibleElement& element, const QString& baseline);
    void installObserver(const AccessibleElement& element);
    void detachObserver();
    void installPolling();
    void handleValueChange();
    void scheduleEvaluation(Duration delay);
    void evaluate();
    Duration remainingStabilizationDelay() const;
    void learn(const LearnedCorrection& pair);

    // The field's text, or nothing when it cannot (or must not) be read.
    std::optional<QString> readableText(const AccessibleElement& element) const;
    std::optional<AccessibleElement> focusedEditableElement() const;

    Environment environment_;
    std::optional<AccessibleElement> observedElement_;
    std::optional<AccessibleElement> preferredElement_;
    std::optional<qint64> preferredProcess_;
    Accessibility::Token observerToken_ = 0;
    QString baselineValue_;
    QString lastObservedValue_;
    QSet<QString> insertedWords_;
    QStringList insertedTokenSequence_;
    TimerHandle pollTimer_;
    quint64 pollGeneration_ = 0;
    TimerHandle timeout_;
    TimerHandle debounce_;
    TimerHandle arm_;
    bool learned_ = false;
    bool awaitingInjectedBaseline_ = false;
    std::optional<SteadyTime> startedAt_;
    std::optional<SteadyTime> lastObservedChangeAt_;
    // Scheduled work checks it, so nothing runs after the monitor is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
