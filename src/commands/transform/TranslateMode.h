#pragma once

// Translate mode: a recording made with the translate shortcut is not inserted as dictation but
// translated into the target chosen for that recording (the one picked on the pill, else the saved
// active target) and then delivered like dictation.
//
// `handle` runs on the main thread. It does nothing when the cycle may no longer show effects;
// otherwise it shows "Translating to {name}..." on the pill, runs the translation of what was said
// (`spokenText`) through the text command runner (at least 3200 ms for the cloud lanes) and
// applies one cycle-guarded effect:
//  - success: the translation becomes the last transcript and is delivered. Text that landed ends
//    the pill at once; a tracked delivery to another application ends the cycle itself when its
//    paste is known; a panel shows text that could not be inserted (copied, success), and a failed
//    delivery shows the panel too but ends the cycle as failed.
//  - failure (no lane, or only white space): the error sound and "Couldn't translate to {name}".
// No log line carries the transcript or the translation.

#include "commands/TextCommandRunner.h"
#include "records/DeliveryResults.h"
#include "settings/TranslationTargetLanguage.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class TranslateMode {
public:
    // What one transcript ended as; for logs and tests.
    enum class Outcome { skipped, delivered, deliveryPending, panelShown, deliveryFailed, translationFailed, dropped };

    struct Operations {
        // Whether the recording's cycle is current and may still show effects.
        std::function<bool()> mayStart;
        // The target captured for the recording (read and cleared), and the saved active one.
        std::function<std::optional<TranslationTargetLanguage>()> takeTargetAtRecordingStart;
        std::function<TranslationTargetLanguage()> activeTarget;
        // Removes the target picker, shows `status` and puts the pill into processing.
        std::function<void(const QString& status)> showProcessing;
        std::function<QCoro::Task<TextCommandOutcome>(QString text, QString targetName, std::optional<QString> sourceLanguageHint)>
            translate;
        // Runs the effect only while the recording's cycle is still current; whether it ran.
        std::function<bool(const std::function<void()>& effect)> applyEffect;
        // The success effect's pieces.
        std::function<void(const QString& translation)> noteTranscript;
        std::function<TextDeliveryDisposition(const QString& translation)> deliver;
        std::function<void()> completeAfterInjection;
        std::function<void(const QString& translation, const QString& targetName)> showPanel;
        // Finishes the cycle without injection and, when that finished it, completes the pill.
        std::function<void(bool success, const std::optional<QString>& message)> finishWithoutInjection;
        std::function<void()> playError;
    };

    static constexpr int requestedTimeoutMs = 3200;

    explicit TranslateMode(Operations operations);

    QCoro::Task<Outcome> handle(QString transcript, std::optional<QString> sourceLanguageHint);

    // What is translated: the transcript as dictation would type it, without its fillers ("um,",
    // "uh") and with a spoken self-correction resolved, so that neither reaches the translation.
    static QString spokenText(const QString& transcript);

    static QString processingStatus(const QString& targetName);
    static QString failureMessage(const QString& targetName);
    static QString deliveryFailureMessage();
    static QString toString(Outcome outcome);

private:
    Operations ops_;
};

}  // namespace ploxen
