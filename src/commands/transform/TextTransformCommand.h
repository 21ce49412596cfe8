#pragma once

// How a spoken transform becomes a text command: the transform kind the command's wishes ask for,
// the runner's command kind, the operations line for logs, the model settings of each kind, and
// the run itself (a plain translation, correction or rephrase through the runner's fixed jobs,
// everything else as a general command with the transform prompt). Pure except for the run.

#include "commands/TextCommandRunner.h"
#include "commands/transform/TextTransformModel.h"
#include "text/ComposedTextCommandIntent.h"

#include <qcoro6/qcoro/qcorotask.h>

namespace ploxen::TextTransformCommand {

struct FallbackModelConfiguration {
    LLMTaskType localTask = LLMTaskType::rewrite;
    double temperature = 0.2;
    int maxTokens = 1800;
    friend bool operator==(const FallbackModelConfiguration&, const FallbackModelConfiguration&) = default;
};

// What could serve as a transform's source, and the host's proposal for its delivery.
struct ResolutionInput {
    std::optional<CapturedTextSnapshot> selectionSnapshot;
    std::optional<CapturedTextSnapshot> focusedSnapshot;
    std::optional<CapturedTextSnapshot> screenTextSnapshot;
    std::optional<QString> windowScreenshotContext;
    TextTransformKind kind = TextTransformKind::rewrite;
    std::optional<QString> recipientHint;
    TextCommandDeliveryTarget proposedDeliveryTarget = TextCommandDeliveryTarget::inject;
    bool instantSelectedTextRewriteEnabled = false;
    QString operations;
    std::optional<QString> spokenSource;
};
// The source, first usable wins: the selection, the focused document (screen text instead for a
// thin document's summary), the screen text, the spoken brief, the screenshot's context. Captures
// of this application itself are never used. None when nothing usable was captured or said.
std::optional<PendingTextTransform> resolve(const ResolutionInput& input);
// A transform of selected text (a translation, a rewrite, a summary, an e-mail from it) goes into
// the field, where it would replace the selection, only with instant rewriting on; otherwise it
// is previewed.
TextCommandDeliveryTarget selectedTextDeliveryTarget(TextCommandDeliveryTarget proposed, TextTransformSource source,
                                                     bool instantSelectedTextRewriteEnabled);

// The brief the user spoke for a transform with nothing selected: a message's body, or what
// follows the command words ("translate to German: Guten Morgen" -> "Guten Morgen"); a draft keeps
// its whole wording bar a leading greeting. None when no command phrase is recognised.
struct SpokenSource {
    QString text;
    std::optional<QString> recipientHint;
    friend bool operator==(const SpokenSource&, const SpokenSource&) = default;
};
std::optional<SpokenSource> spokenSource(const QString& utterance, const ComposedTextCommandIntent& intent,
                                         const std::optional<QString>& messageRecipient, const std::optional<QString>& messageBody);

// The tone the intent names, if it names one the runner knows.
std::optional<RephraseTonality> intentTone(const ComposedTextCommandIntent& intent);
TextTransformKind kind(const ComposedTextCommandIntent& intent, bool hasMessageIntent);
TextCommandKind commandKind(TextTransformKind kind, const ComposedTextCommandIntent& intent, RephraseTonality effectiveTone);
// "translate:German,rephrase:friendly"; "cleanup" when nothing is asked.
QString operationsDescription(const ComposedTextCommandIntent& intent, const std::optional<RephraseTonality>& tone);
FallbackModelConfiguration fallbackModelConfiguration(TextTransformKind kind);
int fallbackContinuationLimit(TextTransformKind kind);

struct Run {
    PendingTextTransform pending;
    ComposedTextCommandIntent intent;
    // The tone the host settled for the command; none: the intent's, else neutral.
    std::optional<RephraseTonality> settledTone;
    QString rawCommandText;
    std::optional<QString> languageHint;
    // The user's on-device model switch: a warm model may go first.
    bool useLocalLLM = false;
};

// The transform as a text command; its clean output and the lane's backend path.
QCoro::Task<Result<TextTransformResult, TextCommandError>> run(TextCommandRunner& runner, Run job, CancellationToken token = {});

}  // namespace ploxen::TextTransformCommand
