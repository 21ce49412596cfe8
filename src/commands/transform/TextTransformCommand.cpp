/*
 * Turns a spoken text command into one transform job and carries that job out through a text
 * command runner. The intent's flags are reduced to a single kind, and resolve() settles on one
 * source text and a place for the result, trying the captured selection first and the window's
 * context line last. spokenSource() supplies the candidate that lies in the command itself, by
 * cutting the command words off the utterance with the phrase tables. run() then maps the kind to
 * a runner command and either calls one of the runner's own operations or builds a request with
 * its own prompt and limits. The steps share no state beyond constant tables and patterns built on
 * first use.
 */
#include "commands/transform/TextTransformCommand.h"

#include "commands/TranslateIntentDetector.h"
#include "commands/compose/MessageTemplates.h"
#include "commands/transform/TextTransformPrompt.h"
#include "platform/ControlCharacters.h"
#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

#include <QStringList>

#include <algorithm>

namespace ploxen::TextTransformCommand {

namespace {

// A captured text as it goes into the prompt: another application's or the screen's text, so
// without the characters that act instead of showing.
std::optional<QString> usable(const std::optional<CapturedTextSnapshot>& snapshot)
{
    // A snapshot taken from Ploxen itself counts as no text, so resolve() moves on to the next
    // source.
    if (!snapshot || snapshot->isPloxenOwned)
        return std::nullopt;
    // Control characters go before the trim: spaces they were hiding at the edges are then trimmed
    // too, and a text made of nothing else ends up empty and is refused.
    const QString text = TextTools::trimmed(withoutControlCharacters(snapshot->normalizedText()));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace

// Can only narrow the proposal to the panel. With instant rewriting on, a proposed panel stays a
// panel, and for sources other than the selection the setting has no say.
TextCommandDeliveryTarget selectedTextDeliveryTarget(TextCommandDeliveryTarget proposed, TextTransformSource source,
                                                     bool instantSelectedTextRewriteEnabled)
{
    if (source != TextTransformSource::selection)
        return proposed;
    // Whatever the transform makes of the selection (a rewrite, a summary, an e-mail), a paste
    // into the field would stand in the selection's place: the user's text is replaced only with
    // instant rewriting on, and otherwise the result is previewed.
    if (!instantSelectedTextRewriteEnabled)
        return TextCommandDeliveryTarget::panel;
    return proposed;
}

// Takes the first source with usable text: selection, focused text, screen text, spoken brief,
// window context. The order is the rule here, since a later source is not looked at once an
// earlier one has returned. None when all five are missing or blank.
std::optional<PendingTextTransform> resolve(const ResolutionInput& input)
{
    PendingTextTransform pending;
    pending.kind = input.kind;
    pending.recipientHint = input.recipientHint;
    pending.operations = input.operations;
    if (const std::optional<QString> selected = usable(input.selectionSnapshot)) {
        pending.source = TextTransformSource::selection;
        pending.sourceText = *selected;
        pending.deliveryTarget = selectedTextDeliveryTarget(input.proposedDeliveryTarget, TextTransformSource::selection,
                                                            input.instantSelectedTextRewriteEnabled);
        pending.captureMetadata = input.selectionSnapshot;
        return pending;
    }
    // Worked out ahead of the focused text because it may replace that text just below, as well as
    // serve as a source of its own.
    const std::optional<QString> screen = usable(input.screenTextSnapshot);
    if (const std::optional<QString> focused = usable(input.focusedSnapshot)) {
        const bool summary = input.kind == TextTransformKind::summarize || input.kind == TextTransformKind::analyze;
        // For a summary or analysis, screen text replaces a focused text whose snapshot asks for
        // the supplement, but only if there is usable screen text; otherwise the focused text is
        // used as it is. A translation of the same focused text keeps it. The snapshot can be
        // dereferenced because usable() has just returned a value for it.
        const bool thin = summary && input.focusedSnapshot->prefersOCRSupplementForScreenSummary() && screen;
        pending.source = thin ? TextTransformSource::screenOCR : TextTransformSource::focusedDocument;
        pending.sourceText = thin ? *screen : *focused;
        // The metadata has to follow the same choice as the source and the text, or the result
        // would be described by a capture it was not made from.
        pending.captureMetadata = thin ? input.screenTextSnapshot : input.focusedSnapshot;
        // The proposed target is ignored for focused, screen and window text. Only the selection
        // and the spoken brief can keep it.
        pending.deliveryTarget = TextCommandDeliveryTarget::panel;
        return pending;
    }
    if (screen) {
        pending.source = TextTransformSource::screenOCR;
        pending.sourceText = *screen;
        pending.captureMetadata = input.screenTextSnapshot;
        pending.deliveryTarget = TextCommandDeliveryTarget::panel;
        return pending;
    }
    if (const QString spoken = TextTools::trimmed(input.spokenSource.value_or(QString())); !spoken.isEmpty()) {
        // The user's own words rank above the window's context line but below any captured text.
        // No snapshot stands behind them, so captureMetadata is left unset, as it is for the
        // window context.
        pending.source = TextTransformSource::spokenBrief;
        pending.sourceText = spoken;
        pending.deliveryTarget = input.proposedDeliveryTarget;
        return pending;
    }
    // The window's context line carries its title, the window's own text.
    if (const QString context = TextTools::trimmed(withoutControlCharacters(input.windowScreenshotContext.value_or(QString())));
        !context.isEmpty()) {
        pending.source = TextTransformSource::windowScreenshot;
        pending.sourceText = context;
        pending.deliveryTarget = TextCommandDeliveryTarget::panel;
        return pending;
    }
    return std::nullopt;
}

namespace {

// The command phrases that open a translation request, each anchored to the start and
// case-insensitive. The target word may be any word, not just a known language: "translate to
// German: see you" loses "translate to German: " and leaves "see you". A target at the end, as in
// "translate good morning into French", is left for translationBriefWithoutTarget().
const QStringList kTranslatePhrases{
    QStringLiteral(R"((?i)^\s*(?:translate|übersetz(?:e|en|t)?)(?:\s+(?:this|it|that|das|dies|den markierten text|markierten text))?(?:\s+(?:to|two|into|in|zu|auf|ins)\s+[A-Za-zÄÖÜäöüß]+)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:ins|zu|auf)\s+[A-Za-zÄÖÜäöüß]+\s+(?:übersetz(?:e|en|t)?)\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:tradui(?:s|sez))(?:\s+(?:ce|cette|ceci|cela|ce texte|ce message))?(?:\s+en\s+[A-Za-zÀ-ÿ]+)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:tradu(?:ce|zca))(?:\s+(?:esto|este texto|este mensaje))?(?:\s+(?:al|a|en)\s+[A-Za-zÀ-ÿ]+)?\s*[:,-]?\s*)"),
};
// Used for grammar, rephrase and tone requests alike. A request that opens with none of these
// phrases gives no spoken source: "make this more formal" matches nothing here, so the text has to
// come from a capture.
const QStringList kRewritePhrases{
    QStringLiteral(R"((?i)^\s*(?:grammar\s+correct|correct\s+grammar|grammar\s+correction|fix\s+grammar|fix\s+the\s+grammar|correct\s+the\s+grammar)(?:\s+(?:this|it|that|the\s+text|this\s+text|this\s+paragraph))?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:korrigiere\s+die\s+grammatik|grammatik\s+korrigieren|verbessere\s+die\s+grammatik|korrigier\s+die\s+grammatik)(?:\s+(?:von|in))?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:rephrase|rewrite|reformulate|formalize)(?:\s+(?:this|it|that|the\s+text|this\s+email))?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:formuliere\s+das(?:\s+neu)?|schreib\s+das\s+um|umformulieren|formulier\s+neu|mach\s+das\s+(?:freundlicher|höflicher|professioneller|formeller|lockerer))\s*[:,-]?\s*)"),
};
// The second pattern covers the noun form: "give me an analysis of our sales" leaves "our sales".
const QStringList kAnalysisPhrases{
    QStringLiteral(R"((?i)^\s*(?:analy[sz]e|analysis|analysier(?:e|t)?)(?:\s+(?:this|it|that|das|dies|den markierten text|markierten text))?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:give me|mach mir|erstell(?:e)? mir)?\s*(?:an analysis|eine analyse)\s*(?:of|von)?\s*[:,-]?\s*)"),
};
// Verb forms come first, then noun forms and split German verbs. "give me a short summary of the
// launch plan" is passed over by the first three patterns and cut by the fourth to "the launch
// plan".
const QStringList kSummaryPhrases{
    QStringLiteral(R"((?i)^\s*(?:(?:can|could)\s+you\s+|please\s+)?(?:summari[sz]e|summarise|sum up)\s*(?:this|it|that|the text|the screen|the page|the document|the article|the paper|the meeting|das|dies|den text|den bildschirm|die seite|das dokument|diesen artikel|dieses paper|dieses meeting|diese besprechung)?\s*(?:for me)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:summari[sz]e|summary|summarization|fass(?:e)?\s+das\s+zusammen|zusammenfass(?:en|ung)?|kurz\s+zusammen)\s*(?:this|it|das|dies)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:fass(?:e)?\s+zusammen)\s*(?:this|it|das|dies)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:give me|show me|make|create|draft|mach mir|gib mir|erstell(?:e)? mir)?\s*(?:a|eine)?\s*(?:quick|short|brief|kurze?|knappe?)?\s*(?:summary|zusammenfassung|kurzfassung)\s*(?:of|about|von|über)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:fass(?:e)?|zusammenfass(?:e|en)?)\s+(?:mir\s+|bitte\s+)?(?:den\s+|das\s+|diesen?\s+|dieses\s+|aktuellen?\s+)?(?:bildschirm|screen|text|dokument|seite|fenster|artikel|paper|meeting|besprechung)?\s+zusammen\s*[:,-]?\s*)"),
};
// Up to three adjectives from the list may stand before the noun: "write a short friendly email
// about the delay" leaves "the delay". An adjective outside the list stops the match, so "write an
// angry email about the delay" gives no brief.
const QStringList kEmailPhrases{
    QStringLiteral(R"((?i)^\s*(?:write|schreib(?:e)?)\s+(?:me\s+)?(?:an?\s+)?(?:(?:detailed|long|professional|friendly|formal|casual|polite|brief|short)\s+){0,3}(?:e[\-]?mail|mail|nachricht)\s*(?:about|über|zu|regarding|wegen|to)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:draft|compose|verfass(?:e)?|erstell(?:e)?|schreibe)\s+(?:me\s+)?(?:an?\s+)?(?:(?:ausfuhrliche|ausführliche|lange|formelle|professionelle|freundliche|kurze|knappe)\s+){0,3}(?:e[\-]?mail|mail|nachricht)\s*(?:about|über|zu|regarding|wegen|to)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:ecris|écris|redige|rédige)\s+(?:moi\s+)?(?:un\s+)?(?:(?:long|detaille|détaillé|professionnel|formel|amical|bref)\s+){0,3}(?:e[\-]?mail|courriel|message)\s*(?:sur|concernant|à)?\s*[:,-]?\s*)"),
    QStringLiteral(R"((?i)^\s*(?:escribe|redacta|crea)\s+(?:me\s+)?(?:un\s+)?(?:(?:detallado|profesional|formal|amable|breve|corto)\s+){0,3}(?:correo|e[\-]?mail|mensaje)\s*(?:sobre|a)?\s*[:,-]?\s*)"),
};

// What is left of a translation's brief once its command phrase is gone may still open with a
// courtesy or the target ("translate to German please: see you on Monday", "translate this for
// me into French: ...") or close with the target ("translate good morning everyone into French").
// A target closes the brief only when the command phrase named none: "translate to German: I only
// speak in English" is all to be translated.
QString translationBriefWithoutTarget(const QString& utterance, const QString& brief)
{
    const QString& language = TranslateIntentDetector::spokenLanguagePattern();
    static const QString target = QStringLiteral(R"((?:to|two|into|in)\s+)") + language + QStringLiteral(R"(\b)");
    // A courtesy is cut only when punctuation or a target follows it, and a target only when
    // punctuation follows it. A text that merely begins with such words, like "please call me
    // back", is therefore kept whole.
    static const Regex leading(QStringLiteral(R"(^\s*(?:(?:please|pls|bitte|for\s+me)\b\s*(?:[:,;-]\s*|(?=)") + target
                                   + QStringLiteral(R"())|)") + target + QStringLiteral(R"(\s*[:,;-]\s*))"),
                               Regex::CaseInsensitive);
    static const Regex trailing(QStringLiteral(R"(\s*,?\s+)") + target + QStringLiteral(R"(\s*[.!?]*\s*$)"), Regex::CaseInsensitive);
    static const Regex namesLanguage(QStringLiteral(R"(\b)") + language + QStringLiteral(R"(\b)"), Regex::CaseInsensitive);
    QString out = brief;
    // One opening is cut per pass, since they can be stacked: "for me into French: good morning"
    // becomes "into French: good morning", then "good morning", and the third pass changes nothing
    // and stops. A cut that would leave nothing is not taken, so the brief never becomes empty
    // here.
    for (int pass = 0; pass < 4; ++pass) {
        const QString next = TextTools::trimmed(leading.replaceFirst(out, QString()));
        if (next == out || next.isEmpty())
            break;
        out = next;
    }
    // The command phrase is recovered by length alone, which relies on the brief being the exact
    // tail of the utterance.
    const QString commandPhrase = utterance.left(std::max<qsizetype>(0, utterance.size() - brief.size()));
    // Looks for a language in the command phrase and in the openings just cut. If one is named
    // there, an ending such as "in English" belongs to the text and must stay.
    if (namesLanguage.matches(commandPhrase + QLatin1Char(' ') + brief.left(brief.size() - out.size())))
        return out;
    const QString shorter = TextTools::trimmed(trailing.replaceFirst(out, QString()));
    // If the target was all there was, the text before the cut is kept rather than an empty one.
    return shorter.isEmpty() ? out : shorter;
}

// Returns what follows the first pattern that matches and leaves something. A match that uses up
// the whole text does not end the search, so "translate this" tries every pattern and comes back
// empty. Patterns must be anchored at the start, because everything before the end of the match is
// dropped.
QString stripLeadingCommandPhrase(const QString& text, const QStringList& patterns)
{
    for (const QString& source : patterns) {
        const Regex pattern(source);
        if (!pattern.isValid())
            continue;
        if (const std::optional<RegexMatch> match = pattern.firstMatch(text)) {
            const QString rest = TextTools::trimmed(text.mid(match->end()));
            if (!rest.isEmpty())
                return rest;
        }
    }
    return {};
}

}  // namespace

// Finds the text to work on inside the command itself. The branches are tried in another order
// than in kind(): an intent that wants both translation and e-mail style is of kind email, yet its
// brief is cut with the translation phrases.
std::optional<SpokenSource> spokenSource(const QString& utterance, const ComposedTextCommandIntent& intent,
                                         const std::optional<QString>& messageRecipient, const std::optional<QString>& messageBody)
{
    if (messageRecipient) {
        // A given body is used even when it is blank; the body is extracted from the utterance
        // only when none was passed. With a recipient present, an empty body ends the search here
        // and the command phrases are not tried.
        const QString body = TextTools::trimmed(messageBody ? *messageBody : MessageTemplates::extractAndCleanBody(utterance, messageRecipient));
        if (body.isEmpty())
            return std::nullopt;
        return SpokenSource{body, messageRecipient};
    }
    QString brief;
    if (intent.wantsTranslate) {
        brief = stripLeadingCommandPhrase(utterance, kTranslatePhrases);
        if (!brief.isEmpty())
            brief = translationBriefWithoutTarget(utterance, brief);
        else
            brief = TranslateIntentDetector::everydayRequestText(utterance);
    } else if (intent.wantsContentDraft) {
        // A draft's tone is part of its brief ("write a friendly LinkedIn post about our launch"):
        // only a leading greeting goes.
        static const Regex greeting(QStringLiteral(R"((?i)^\s*(?:)") + CommandPaddingNormalizer::addressPattern()
                                    + QStringLiteral(R"(|(?:hey|hi|hello|yo|ok|okay|please|bitte)\s+))"));
        // At most one greeting is removed, and the command verb stays in the brief.
        brief = TextTools::trimmed(greeting.replaceFirst(utterance, QString()));
    } else if (intent.wantsGrammarCorrect || intent.wantsRephrase || intent.tonality) {
        brief = stripLeadingCommandPhrase(utterance, kRewritePhrases);
    } else if (intent.wantsAnalyze) {
        brief = stripLeadingCommandPhrase(utterance, kAnalysisPhrases);
    } else if (intent.wantsSummarize) {
        brief = stripLeadingCommandPhrase(utterance, kSummaryPhrases);
    } else if (intent.wantsEmailStyle) {
        brief = stripLeadingCommandPhrase(utterance, kEmailPhrases);
    }
    if (brief.isEmpty())
        return std::nullopt;
    return SpokenSource{brief, std::nullopt};
}

// None when the intent names no tone, which run() keeps apart from a neutral tone.
std::optional<RephraseTonality> intentTone(const ComposedTextCommandIntent& intent)
{
    if (!intent.tonality)
        return std::nullopt;
    return rephraseTonalityFromString(*intent.tonality);
}

// Reduces flags that may be set together to one kind, by precedence: a message or e-mail wins over
// translation, and translation over the rest. Grammar correction counts only without a rephrase or
// tone, because those ask for more than correction. An intent with no flag set is a rewrite.
TextTransformKind kind(const ComposedTextCommandIntent& intent, bool hasMessageIntent)
{
    if (hasMessageIntent || intent.wantsEmailStyle)
        return TextTransformKind::email;
    if (intent.wantsTranslate)
        return TextTransformKind::translate;
    if (intent.wantsGrammarCorrect && !intent.wantsRephrase && !intent.tonality)
        return TextTransformKind::grammarCorrect;
    if (intent.wantsContentDraft)
        return TextTransformKind::generate;
    if (intent.wantsAnalyze)
        return TextTransformKind::analyze;
    if (intent.wantsSummarize)
        return TextTransformKind::summarize;
    return TextTransformKind::rewrite;
}

// Every kind but rewrite has a fixed command. A rewrite is a rephrase when the intent asks for one
// or names a tone; otherwise the effective tone decides, so a plain cleanup with a neutral tone
// runs as grammar correction.
TextCommandKind commandKind(TextTransformKind kind, const ComposedTextCommandIntent& intent, RephraseTonality effectiveTone)
{
    switch (kind) {
    case TextTransformKind::email: return TextCommandKind::emailDraft;
    case TextTransformKind::translate: return TextCommandKind::translate;
    case TextTransformKind::grammarCorrect: return TextCommandKind::grammarCorrect;
    case TextTransformKind::analyze:
    // Analysis shares the summarize command; run() still tells the two apart by the pending kind.
    case TextTransformKind::summarize: return TextCommandKind::summarize;
    case TextTransformKind::generate: return TextCommandKind::contentDraft;
    case TextTransformKind::rewrite: break;
    }
    if (intent.wantsRephrase || intent.tonality)
        return TextCommandKind::rephrase;
    return effectiveTone == RephraseTonality::neutral ? TextCommandKind::grammarCorrect : TextCommandKind::rephrase;
}

// Lists the requested operations in a fixed order, whatever the order they were spoken in: a
// translation to German with a summary gives "translate:German,summarize". A translation without a
// target reads "translate:auto", and "cleanup" appears only when nothing else was listed.
QString operationsDescription(const ComposedTextCommandIntent& intent, const std::optional<RephraseTonality>& tone)
{
    QStringList items;
    if (intent.wantsTranslate)
        items << QStringLiteral("translate:") + (intent.targetLanguage && !intent.targetLanguage->isEmpty() ? *intent.targetLanguage
                                                                                                           : QStringLiteral("auto"));
    if (intent.wantsContentDraft)
        items << QStringLiteral("generate");
    if (intent.wantsAnalyze)
        items << QStringLiteral("analyze");
    if (intent.wantsSummarize)
        items << QStringLiteral("summarize");
    if (intent.wantsGrammarCorrect)
        items << QStringLiteral("grammar_correct");
    if (intent.wantsRephrase || tone)
        items << QStringLiteral("rephrase:") + (tone ? toString(*tone) : QStringLiteral("neutral"));
    if (intent.wantsEmailStyle)
        items << QStringLiteral("email_style");
    else if (items.isEmpty())
        items << QStringLiteral("cleanup");
    return items.join(QLatin1Char(','));
}

// The local task, temperature and token limit for each kind. run() uses these only for email,
// generate, analyze and summarize; translation, correction and rewriting go through the runner's
// own operations, so changing their rows does not affect run().
FallbackModelConfiguration fallbackModelConfiguration(TextTransformKind kind)
{
    switch (kind) {
    case TextTransformKind::email: return {LLMTaskType::rewrite, 0.25, 2400};
    case TextTransformKind::translate: return {LLMTaskType::rewrite, 0.1, 900};
    case TextTransformKind::grammarCorrect: return {LLMTaskType::rewrite, 0.1, 1200};
    case TextTransformKind::analyze: return {LLMTaskType::complex, 0.2, 3000};
    case TextTransformKind::summarize: return {LLMTaskType::summarize, 0.2, 2600};
    case TextTransformKind::rewrite: return {LLMTaskType::rewrite, 0.2, 1800};
    case TextTransformKind::generate: return {LLMTaskType::complex, 0.58, 900};
    }
    return {};
}

// The continuation count run() puts into a request it builds itself. Email gets 1, analysis and
// summary 2, the others 0.
int fallbackContinuationLimit(TextTransformKind kind)
{
    switch (kind) {
    case TextTransformKind::email: return 1;
    case TextTransformKind::analyze:
    case TextTransformKind::summarize: return 2;
    case TextTransformKind::translate:
    case TextTransformKind::grammarCorrect:
    case TextTransformKind::rewrite:
    case TextTransformKind::generate: break;
    }
    return 0;
}

// The job and the token are taken by value, so they live in the coroutine's frame and the
// reference to the source text stays valid across each co_await. The runner is held by reference
// and must outlive the task.
QCoro::Task<Result<TextTransformResult, TextCommandError>> run(TextCommandRunner& runner, Run job, CancellationToken token)
{
    using Transformed = Result<TextTransformResult, TextCommandError>;
    // A settled tone wins over the one in the intent. The optional is kept beside the plain value:
    // the prompt is told when no tone was named, while the rephrase call needs a definite one and
    // gets neutral.
    const std::optional<RephraseTonality> named = job.settledTone ? job.settledTone : intentTone(job.intent);
    const RephraseTonality tone = named.value_or(RephraseTonality::neutral);
    const TextCommandKind command = commandKind(job.pending.kind, job.intent, tone);
    // Chosen by kind alone. The pending transform's own delivery target is not read here.
    const DeliveryTarget target = TextTransforms::usesSelectionReplacementDelivery(job.pending.kind) ? DeliveryTarget::replaceSelection
                                                                                                    : DeliveryTarget::assistantChat;
    const QString& text = job.pending.sourceText;
    // The failure the job ends with unless a case below assigns an outcome.
    TextCommandOutcome outcome(failure(TextCommandRunner::noLaneSucceeded()));
    switch (command) {
    case TextCommandKind::grammarCorrect:
        outcome = co_await runner.grammarCorrect(text, job.languageHint, target, job.useLocalLLM, token);
        break;
    case TextCommandKind::rephrase:
        outcome = co_await runner.rephrase(text, tone, target, job.useLocalLLM, token);
        break;
    case TextCommandKind::translate: {
        QString language = job.intent.targetLanguage ? TextTools::trimmed(*job.intent.targetLanguage) : QString();
        // A missing or blank target language becomes English, since the runner's translation is
        // given a definite language.
        if (language.isEmpty())
            language = QStringLiteral("English");
        outcome = co_await runner.translate(text, language, job.languageHint, target, 3200, token);
        break;
    }
    case TextCommandKind::emailDraft:
    case TextCommandKind::contentDraft:
    case TextCommandKind::article:
    case TextCommandKind::howTo:
    case TextCommandKind::summarize: {
        // Looked up by the pending kind, not the command: analysis and summary both arrive as the
        // summarize command, yet analysis gets the complex task with 3000 tokens and a summary the
        // summarize task with 2600.
        const FallbackModelConfiguration model = fallbackModelConfiguration(job.pending.kind);
        const QString system = TextTransformPrompt::buildTextTransformPrompt(job.intent, job.rawCommandText, job.languageHint, named, true,
                                                                             job.pending.recipientHint, job.pending.kind);
        // The instructions travel as the system prompt and the source text separately as the
        // input. A generated draft never asks for the local model, even when the job does.
        TextCommandRequest request = TextCommandRequest::make(
            command, std::nullopt, system, text, std::nullopt, target, model.localTask, model.temperature, model.maxTokens, false,
            fallbackContinuationLimit(job.pending.kind), job.pending.kind != TextTransformKind::generate && job.useLocalLLM);
        outcome = co_await runner.execute(std::move(request), token);
        break;
    }
    }
    // The runner's error is handed on unchanged, and the outcome's value is read only after this
    // check.
    if (!outcome.ok())
        co_return Transformed(failure(outcome.error()));
    // The backend path is derived from the lane that actually answered, not from the one the job
    // asked for.
    TextTransformResult result{outcome.value().cleanOutput, TextTransforms::backendPathFromTextCommandLane(outcome.value().laneUsed),
                               outcome.value().writtenBy};
    co_return Transformed(std::move(result));
}

}  // namespace ploxen::TextTransformCommand
