/*
 * Takes one transcript through cleaning, translation and delivery in a single coroutine that
 * suspends once, at the translation. Whatever touches the user interface after that point runs
 * inside the host's guarded effect, because the recording's cycle may have ended in the meantime.
 * The outcome starts as dropped and is replaced only by an effect that ran.
 */
#include "commands/transform/TranslateMode.h"

#include "platform/Log.h"
#include "text/TextPolisher.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

const QString kNoTranslation = QStringLiteral("No translation returned");

}  // namespace

TranslateMode::TranslateMode(Operations operations) : ops_(std::move(operations)) {}

// Falls back to the trimmed transcript when the cleanup removes everything, so words that were
// said are not turned into an empty request.
QString TranslateMode::spokenText(const QString& transcript)
{
    const QString cleaned = TextTools::trimmed(TextPolisher::shared().applyDeterministicCleanup(transcript, true, false));
    return cleaned.isEmpty() ? TextTools::trimmed(transcript) : cleaned;
}

QString TranslateMode::processingStatus(const QString& targetName)
{
    return QStringLiteral("Translating to ") + targetName + QStringLiteral("...");
}

QString TranslateMode::failureMessage(const QString& targetName)
{
    return QStringLiteral("Couldn't translate to ") + targetName;
}

QString TranslateMode::deliveryFailureMessage()
{
    return QStringLiteral("Couldn't insert the translation. It is shown and copied.");
}

QString TranslateMode::toString(Outcome outcome)
{
    switch (outcome) {
    case Outcome::skipped: return QStringLiteral("skipped");
    case Outcome::delivered: return QStringLiteral("delivered");
    case Outcome::deliveryPending: return QStringLiteral("delivery_pending");
    case Outcome::panelShown: return QStringLiteral("panel_shown");
    case Outcome::deliveryFailed: return QStringLiteral("delivery_failed");
    case Outcome::translationFailed: return QStringLiteral("translation_failed");
    case Outcome::dropped: return QStringLiteral("dropped");
    }
    return {};
}

QCoro::Task<TranslateMode::Outcome> TranslateMode::handle(QString transcript, std::optional<QString> sourceLanguageHint)
{
    // A missing guard counts as a no. Leaving here comes before the captured target is taken, so a
    // skipped call does not consume it.
    if (!ops_.mayStart || !ops_.mayStart())
        co_return Outcome::skipped;
    // Taking the target also clears it, so it is called once and the value kept. The copy is fixed
    // before the translation starts, so status, request, panel and failure text all name the same
    // language even if the active target changes while waiting.
    std::optional<TranslationTargetLanguage> captured = ops_.takeTargetAtRecordingStart ? ops_.takeTargetAtRecordingStart() : std::nullopt;
    const TranslationTargetLanguage target = captured ? *captured : ops_.activeTarget();
    if (ops_.showProcessing)
        ops_.showProcessing(processingStatus(target.name));

    const TextCommandOutcome outcome = co_await ops_.translate(spokenText(transcript), target.name, sourceLanguageHint);
    QString translation;
    QString error;
    if (outcome.ok()) {
        translation = TextTools::trimmed(outcome.value().cleanOutput);
        if (translation.isEmpty())
            error = kNoTranslation;
    } else {
        error = outcome.error().description;
    }

    // Both effects write to this local through a reference, so they have to run before the host's
    // call returns.
    Outcome ended = Outcome::dropped;
    if (!error.isEmpty()) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("❌"))
            .text(QStringLiteral("Translate mode failed target=%1 error=%2").arg(target.name, error));
        const bool ran = ops_.applyEffect([&] {
            if (ops_.playError)
                ops_.playError();
            ops_.finishWithoutInjection(false, failureMessage(target.name));
            ended = Outcome::translationFailed;
        });
        co_return ran ? ended : Outcome::dropped;
    }

    // The returned flag is not needed here: if the effect does not run, the outcome is still
    // dropped.
    ops_.applyEffect([&] {
        ops_.noteTranscript(translation);
        const TextDeliveryDisposition disposition = ops_.deliver(translation);
        // There is no default, and each disposition sets its own outcome. The pending case alone
        // leaves the cycle open.
        switch (disposition) {
        case TextDeliveryDisposition::injectedIntoPloxenInput:
        case TextDeliveryDisposition::injectedIntoExternalApp:
            ops_.completeAfterInjection();
            ended = Outcome::delivered;
            return;
        case TextDeliveryDisposition::externalDeliveryPending:
            // The tracked delivery ends the cycle itself once the paste is known.
            ended = Outcome::deliveryPending;
            return;
        case TextDeliveryDisposition::panelPresented:
        // Counts as a success without a message, since the user can see the translation in the
        // panel.
        case TextDeliveryDisposition::fallbackToPanel:
            ops_.showPanel(translation, target.name);
            ops_.finishWithoutInjection(true, std::nullopt);
            ended = Outcome::panelShown;
            return;
        case TextDeliveryDisposition::failed:
            // The text is still reachable in the panel, but nothing was delivered.
            ops_.showPanel(translation, target.name);
            ops_.finishWithoutInjection(false, deliveryFailureMessage());
            ended = Outcome::deliveryFailed;
            return;
        }
    });
    co_return ended;
}

}  // namespace ploxen
