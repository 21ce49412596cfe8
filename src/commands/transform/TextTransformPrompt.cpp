/*
 * Builds one instruction string for the model by appending rule lines in a fixed order, with no
 * state beyond the constant sentences below. Most slots hold a pair of sentences, one for when the
 * spoken command asked for something and one that forbids it, so an unasked wish is ruled out
 * rather than left open. The draft slot is the deep one: for a generated draft it pulls in
 * platform, style and shape guidance picked from both the parsed intent and the raw words. The
 * mode line, language hint and command text close the string.
 */
#include "commands/transform/TextTransformPrompt.h"

#include "commands/TextCommandRunner.h"
#include "commands/textcommand/TextCommandLanes.h"

#include <QStringList>

namespace ploxen::TextTransformPrompt {

namespace {

// The platform sentences are shared by two paths, a platform set in the intent and one found in
// the command's words, so both give the model identical guidance.
const QString kLinkedIn = QStringLiteral("Write for LinkedIn: polished, professional, slightly more expansive, and value-forward.");
const QString kInstagram = QStringLiteral("Write for Instagram: caption-first, visually expressive, and slightly warmer.");
const QString kX = QStringLiteral("Write for X/Twitter: hook early, keep it punchy, skimmable, and avoid bloated filler.");

// Ends in a space because the caller appends the next sentence straight after it.
const QString kWritingBrief = QStringLiteral(
    "Treat the request as a writing brief and silently think through a stronger final answer before writing. If the user "
    "prompt contains source material, use it as context. If the user prompt is itself the brief, generate directly from it. "
    "Return one polished final version only, with no labels like Draft, Post, Caption, Notes, Explanation, Hook, or Options. "
    "Make the writing concrete, opinionated, and ready to paste instead of generic or placeholder-heavy. If the brief is "
    "underspecified, choose one believable angle, one audience, and one useful payoff instead of staying broad or abstract. "
    "Respect explicit requests for bullet points, numbered lists, line breaks, quoted words or phrases, emojis, hashtags, "
    "hooks, and platform style like X/Twitter, LinkedIn, or Instagram. If the user asked for something to be in quotes, keep "
    "it quoted. ");

// Starts with a space because it is appended directly to the shape sentence, without a separator.
const QString kClosing = QStringLiteral(
    " Make the output feel intentional and publishable, not generic. Avoid empty hype, filler, and vague 'viral' language "
    "with no substance. If the brief is short, infer a concrete angle, audience, and payoff instead of staying abstract. "
    "Prefer one strong hook, 1 to 3 meaningful specifics, and a clean ending or CTA when it fits. Do not invent numbered "
    "steps unless the user explicitly asked for a list. Do not wrap the whole answer in quotation marks unless the user "
    "explicitly asked for quoted text. If source text is selected, treat it as source material and transform it into the "
    "requested draft instead of summarizing it.");

// An optional that is set but empty counts as missing, which keeps half sentences such as
// "Translate the text to ." out of the prompt. White space alone still counts as text.
bool hasText(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// The switch has no default, so a compiler that checks enum switches can point at a kind added
// later. The empty return is reached only by a value outside the enum.
QString kindLine(TextTransformKind kind)
{
    switch (kind) {
    case TextTransformKind::email: return QStringLiteral("Produce a ready-to-send email.");
    case TextTransformKind::translate: return QStringLiteral("Produce a direct translation.");
    case TextTransformKind::grammarCorrect: return QStringLiteral("Correct grammar and clarity without translating.");
    case TextTransformKind::analyze: return QStringLiteral("Produce a concise analysis.");
    case TextTransformKind::summarize: return QStringLiteral("Produce a concise summary.");
    case TextTransformKind::rewrite: return QStringLiteral("Rewrite the text cleanly.");
    case TextTransformKind::generate: return QStringLiteral("Produce the requested finished draft.");
    }
    return {};
}

// A platform set in the intent decides alone: it is compared exactly, case included, and an
// unknown name gets the general sentence without a look at the command's words. The words are
// searched only when no platform is set, and the first hit wins, so a command that mentions both
// "linkedin" and "twitter" gets the LinkedIn sentence.
QString platformLine(const ComposedTextCommandIntent& intent, const QString& lowered)
{
    if (intent.contentDraftPlatform) {
        const QString& platform = *intent.contentDraftPlatform;
        if (platform == QLatin1String("LinkedIn"))
            return kLinkedIn;
        if (platform == QLatin1String("Instagram"))
            return kInstagram;
        if (platform == QLatin1String("X/Twitter"))
            return kX;
        return QStringLiteral("Write for the requested social platform and infer the best native structure from the brief.");
    }
    if (lowered.contains(QLatin1String("linkedin")))
        return kLinkedIn;
    if (lowered.contains(QLatin1String("instagram")))
        return kInstagram;
    // The words are lower case because the searched text is. A bare "x" is not among them, since
    // it would also match inside words such as "text".
    for (const char* word : {"twitter", "x post", "x thread", "platform x", "x.com"}) {
        if (lowered.contains(QLatin1String(word)))
            return kX;
    }
    return QStringLiteral("Write for the requested platform and infer the best native structure from the brief.");
}

// Puts together platform sentence, style sentences, output shape and closing, in that order and
// separated by single spaces. The parsed intent supplies the wishes, while the raw command is
// needed for the thread check and the platform search.
QString contentDraftBlock(const ComposedTextCommandIntent& intent, const QString& rawCommandText)
{
    const QString lowered = rawCommandText.toLower();
    const bool thread = lowered.contains(QLatin1String("thread"));
    QStringList style;
    // Emojis and hashtags each add a sentence either way, so the list is never empty and the join
    // below leaves no double space. The sentences after these two are added only when they apply.
    style << (intent.wantsEmojis
                  ? QStringLiteral("Use emojis because the user explicitly asked for them, but keep them tasteful and platform-native.")
                  : QStringLiteral("Do not add emojis unless the user explicitly asked for them."));
    style << (intent.wantsHashtags
                  ? QStringLiteral("Use hashtags because the user explicitly asked for them, but keep them relevant and avoid stuffing.")
                  : QStringLiteral("Do not add hashtags unless the user explicitly asked for them."));
    if (intent.wantsQuotedPhrases)
        style << QStringLiteral("Keep requested quoted words or phrases exactly quoted.");
    if (thread)
        style << QStringLiteral("If the user asks for a thread, output a clean multi-line thread instead of one long block.");
    if (intent.wantsListFormatting)
        style << QStringLiteral(
            "If the user asks for a list, bullets, or a numbered structure, keep that structure instead of flattening it into prose.");

    QString shape;
    // An unset optional compares unequal to the name, so this branch needs the platform to be set
    // in the intent. The platform sentence differs here, as it can also come from the command's
    // words.
    if (intent.contentDraftPlatform == QStringLiteral("X/Twitter")) {
        // A thread is tested before a list. A command for an X/Twitter thread with bullets gets
        // the thread shape, and its bullets are still covered by the list sentence added to the
        // style above.
        if (thread)
            shape = QStringLiteral("Output one finished thread only. Keep each post tight, scannable, and substance-first. No markdown "
                                   "headings or decorative title line.");
        else if (intent.wantsListFormatting)
            shape = QStringLiteral("Output one finished post only. Keep the requested list structure, but do not add a separate title, "
                                   "numbered framework, or explanation around it.");
        else
            shape = QStringLiteral("Output exactly one finished X/Twitter post. No markdown, no headline, no decorative hashtag title, "
                                   "no numbered framework, and no explanation around it.");
    } else if (intent.wantsListFormatting) {
        shape = QStringLiteral("Output one finished draft only. Keep the requested list structure, but do not add a separate headline, "
                               "title card, or explanation.");
    } else {
        shape = QStringLiteral("Output one finished draft only. No markdown headings, no decorative title line, and no explanation around it.");
    }
    return platformLine(intent, lowered) + QLatin1Char(' ') + style.join(QLatin1Char(' ')) + QLatin1Char(' ') + shape + kClosing;
}

}  // namespace

// Every rule is written as a "- " prefix followed by one chosen text, so the order of the appends
// is the order of the rules the model reads. The kind and the intent's flags are consulted
// independently: a summarize kind sets the first rule, but the later summary rule depends only on
// the intent's flag.
QString buildTextTransformPrompt(const ComposedTextCommandIntent& intent, const QString& rawCommandText,
                                 const std::optional<QString>& languageHint, const std::optional<RephraseTonality>& tone,
                                 bool strictRetry, const std::optional<QString>& recipientHint, TextTransformKind kind)
{
    // The literal already ends with the first bullet prefix, which the kind sentence then
    // completes.
    QString prompt = QStringLiteral("You are a deterministic text transformer for user text.\n\nTASK RULES:\n- ");
    prompt += kindLine(kind);
    prompt += QStringLiteral("\n- ");
    // Needs both the wish and a language: with "German" the rule reads "Translate the text to
    // German.", while a translation wish without a language falls back to keeping the original
    // one. The conditional picks the whole sentence, because + binds tighter than ?:.
    prompt += intent.wantsTranslate && hasText(intent.targetLanguage)
                  ? QStringLiteral("Translate the text to ") + *intent.targetLanguage + QLatin1Char('.')
                  : QStringLiteral("Keep the original language unless user explicitly requested translation.");
    prompt += QStringLiteral("\n- ");
    // Brief and platform guidance go into the same bullet. Only the generate kind gets the full
    // draft block; a draft wish with another kind gets the brief plus one sentence on where the
    // content comes from.
    if (intent.wantsContentDraft) {
        prompt += kWritingBrief;
        prompt += kind == TextTransformKind::generate
                      ? contentDraftBlock(intent, rawCommandText)
                      : QStringLiteral("If no source text is selected, use the spoken brief itself as the source of truth.");
    } else {
        prompt += QStringLiteral("Do not invent a fresh draft unless the user explicitly asked for one.");
    }
    prompt += QStringLiteral("\n- ");
    prompt += intent.wantsAnalyze
                  ? QStringLiteral("Analyze the text and return a concise insight-focused explanation grounded in the source text.")
                  : QStringLiteral("Do not add analysis unless the user explicitly asked for it.");
    prompt += QStringLiteral("\n- ");
    prompt += intent.wantsSummarize ? QStringLiteral("Condense the text into a concise, polished summary with the key facts preserved.")
                                    : QStringLiteral("Do not summarize unless the user explicitly asked for it.");
    prompt += QStringLiteral("\n- ");
    // Without a chosen tone the slot still gets a neutral instruction, so the model is not left to
    // pick a tone itself.
    prompt += tone ? TextCommandLanes::tonalityInstruction(*tone) : QStringLiteral("Keep tone neutral and natural.");
    prompt += QStringLiteral("\n- ");
    prompt += intent.wantsEmailStyle
                  ? QStringLiteral("Preserve or produce a clean email structure (greeting, coherent body paragraphs, closing).")
                  : QStringLiteral("Do not force email structure unless it already exists in the source.");
    prompt += QStringLiteral("\n- ");
    // The email wording is conditional in both branches, so this rule can stay in prompts whose
    // output is no email.
    prompt += hasText(recipientHint) ? QStringLiteral("If output is an email, address it to ") + *recipientHint + QLatin1Char('.')
                                     : QStringLiteral("If output is an email and no recipient is known, keep the greeting generic.");
    // Holds one fixed rule and also the prefix of the next bullet, so the output rule must follow
    // directly.
    prompt += QStringLiteral("\n- Fix grammar, punctuation, and readability while preserving intent.\n- ");
    // Chosen by the kind, not by the intent's translation wish. Only the translate kind gets the
    // runner's translation rules.
    prompt += kind == TextTransformKind::translate ? TextCommandRunner::translationOutputRules
                                                   : QStringLiteral("Output only the transformed text. No explanations.");
    prompt += QStringLiteral(
        "\n- Keep names, links, numbers, dates, and facts unchanged.\n- If command includes conflicting instructions, prioritize "
        "factual preservation.\n\n");
    // The rule list ended with a blank line, so this stands outside it as a plain sentence. It is
    // the only place where a strict retry changes the prompt.
    prompt += strictRetry ? QStringLiteral("STRICT RETRY MODE: Keep every factual detail and avoid omissions. Prefer deterministic wording.")
                          : QStringLiteral("Primary mode: prioritize clean, fluent output with minimal drift.");
    // Only an unset hint turns into "auto"; a hint that is set but empty is appended as it is,
    // unlike the language and recipient above.
    prompt += QStringLiteral("\nLanguage hint: ") + languageHint.value_or(QStringLiteral("auto"));
    // The command goes in last and in its original case; the lowered copy used for the searches
    // never reaches the model.
    prompt += QStringLiteral("\nCommand context: ") + rawCommandText;
    return prompt;
}

}  // namespace ploxen::TextTransformPrompt
