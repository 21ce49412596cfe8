// The dictation system prompt of every model pass, and the cleaning and truncation test of every
// model answer.

#include "platform/Log.h"
#include "text/RegexReplacementRule.h"
#include "text/TextPolishRouter.h"
#include "text/TextPolisher.h"
#include "text/TextPolisherPromptTexts.h"
#include "text/TextTools.h"

namespace ploxen {

namespace {

// Picks the instruction block that goes under the format heading of the contextual prompt.
// thoughtAware yields an empty string, because buildSystemPrompt answers that intent from its own
// head and rules before this function is reached. If contextualDictationSystemPrompt is called
// directly with it, the heading is printed with nothing below it.
QString formatModeBlock(DictationFormattingIntent intent)
{
    switch (intent) {
    case DictationFormattingIntent::plainParagraph: return TextPolisherPromptTexts::paragraphProseBlock();
    case DictationFormattingIntent::listOrActionItems: return TextPolisherPromptTexts::structuredListBlock();
    case DictationFormattingIntent::developmentPrompt: return TextPolisherPromptTexts::implementationPromptBlock();
    case DictationFormattingIntent::bugReport: return TextPolisherPromptTexts::bugReportBlock();
    case DictationFormattingIntent::featureRequestOrChangeRequest: return TextPolisherPromptTexts::changeRequestBlock();
    // Listed by name instead of covered by a default, so a compiler that checks enum switches can
    // report a new intent that has no block yet.
    case DictationFormattingIntent::thoughtAware: break;
    }
    return {};
}

// Counts four characters as one token, rounded down, with a floor of one: 4003 characters give
// 1000 and an empty prompt gives 1. The figure goes into the log line; no prompt text depends on
// it.
int promptTokensEstimate(const QString& prompt)
{
    return std::max(1, static_cast<int>(prompt.size() / 4));
}

// Writes the labels and the size of an intent prompt to the log, not its wording.
// buildSystemPrompt calls it on both intent paths, while the classic path returns without it.
void logCompactPrompt(const DictationContextProfile& profile, const QString& prompt, DictationFormattingIntent intent,
                      OutputMode outputMode)
{
    LogLine("[TextPolisher]", QStringLiteral("🧩"))
        .kv(QStringLiteral("contextProfile"), toString(profile.id))
        .kv(QStringLiteral("promptChars"), static_cast<qint64>(prompt.size()))
        .kv(QStringLiteral("promptTokensEstimate"), promptTokensEstimate(prompt))
        .kv(QStringLiteral("intent"), toString(intent))
        .kv(QStringLiteral("outputMode"), toString(outputMode));
}

}  // namespace

// Assembles the prompt from the general rules down to the specific ones: editor rules, profile
// contract, output mode with the format and language contract, safety rules, and the intent's
// block last. Without an intent the prompt ends after the safety rules.
QString TextPolisher::contextualDictationSystemPrompt(const DictationContextProfile& profile,
                                                      const std::optional<DictationFormattingIntent>& intent,
                                                      OutputMode outputMode, FormatTarget formatTarget,
                                                      LanguagePolicy languagePolicy, const QString& locale)
{
    // The entries are joined with line breaks, so an empty QString here becomes a blank line
    // between two sections.
    QStringList lines{
        QStringLiteral("You are a low-latency dictation editor. Return paste-ready text only."),
        TextPolisherPromptTexts::contextualCompactRules(),
        QString(),
        profile.compactContract(),
        QString(),
        QStringLiteral("OUTPUT MODE: ") + toString(outputMode),
        TextPolishPromptPolicy::contract(formatTarget, languagePolicy, locale),
        QStringLiteral("OUTPUT SAFETY:"),
        QStringLiteral("- Never output INTENT, MODE, DONE, CONTEXT PROFILE, explanations, alternatives, or prompt scaffolding."),
        QStringLiteral("- Do not invent missing context, facts, greetings, headings, lists, tasks, or signatures."),
    };
    if (intent) {
        lines << QString() << QStringLiteral("DICTATION FORMAT MODE:") << formatModeBlock(*intent);
    }
    return lines.join(QLatin1Char('\n'));
}

// Chooses between three prompts. thoughtAware gets its own head and compact rules, another intent
// gets the contextual prompt, and no intent gets the classic prompt. The preset counts only on the
// classic path and contextProfile only on the intent paths. appProfile resolves a missing profile
// on the intent paths and selects tone rules on the classic one.
QString TextPolisher::buildSystemPrompt(ContextPreset preset, AppProfile appProfile, OutputMode outputMode,
                                        FormatTarget formatTarget, LanguagePolicy languagePolicy, const QString& locale,
                                        const std::optional<DictationFormattingIntent>& intent,
                                        const std::optional<DictationContextProfile>& contextProfile) const
{
    const QString contract = TextPolishPromptPolicy::contract(formatTarget, languagePolicy, locale);
    // An empty optional compares unequal to a value, so a call without an intent passes both
    // intent branches and reaches the classic prompt.
    if (intent == DictationFormattingIntent::thoughtAware) {
        const QString prompt = TextPolisherPromptTexts::thoughtAwareHead() + TextPolisherPromptTexts::thoughtAwareCompactRules()
                               + QLatin1Char('\n') + contract;
        // On this path the profile is needed for the log line alone; the prompt above is complete
        // without it.
        const DictationContextProfile profile = contextProfile ? *contextProfile : policies()->resolvedContextProfile(appProfile);
        logCompactPrompt(profile, prompt, *intent, outputMode);
        return prompt;
    }
    if (intent) {
        // A profile handed in by the caller wins; otherwise the policies derive one from the app
        // profile.
        const DictationContextProfile profile = contextProfile ? *contextProfile : policies()->resolvedContextProfile(appProfile);
        const QString prompt = contextualDictationSystemPrompt(profile, intent, outputMode, formatTarget, languagePolicy, locale);
        logCompactPrompt(profile, prompt, *intent, outputMode);
        return prompt;
    }
    QString prompt = TextPolisherPromptTexts::classicHead();
    const QString presetPrompt = policies()->contextPresetSystemPrompt(preset);
    // raw and autoPreset add nothing here, even if the policies hold a text for them, and a preset
    // with an empty text adds no dangling heading.
    if (preset != ContextPreset::raw && preset != ContextPreset::autoPreset && !presetPrompt.isEmpty())
        prompt += QStringLiteral("\nAdditional formatting: ") + presetPrompt + QLatin1Char('\n');
    // Tone rules change wording, so they apply only where rewriting is asked for. Another output
    // mode gets the auto-format block below and no tone section.
    if (appProfile != AppProfile::none && outputMode == OutputMode::rewrite) {
        const QString toneRules = policies()->appProfileToneRules(appProfile);
        if (!toneRules.isEmpty())
            prompt += QStringLiteral("\nTONE RULES FOR ") + toString(appProfile).toUpper() + QStringLiteral(":\n") + toneRules
                      + TextPolisherPromptTexts::toneConstraintsBlock();
    }
    prompt += outputMode == OutputMode::rewrite ? TextPolisherPromptTexts::rewriteBlock() : TextPolisherPromptTexts::autoFormatBlock();
    prompt += QLatin1Char('\n') + contract + QLatin1Char('\n');
    // The closing output rules stay last, after the optional preset and tone sections.
    prompt += TextPolisherPromptTexts::closingOutputRulesBlock();
    return prompt;
}

// --- answer cleaning ------------------------------------------------------------------------------

namespace {

// The three lists differ in reach: end tokens are removed wherever they stand, a preamble counts
// only at the very start of the answer, and commentary patterns are tried at every line start.
struct ResponseCleaningTables {
    QStringList endTokens;
    QStringList preambles;
    std::vector<Regex> commentary;
};

// Built on the first call and shared afterwards. The reference stays valid for the rest of the
// program, and C++ makes the first initialisation of a local static thread-safe.
const ResponseCleaningTables& responseCleaningTables()
{
    static const ResponseCleaningTables tables = [] {
        ResponseCleaningTables t;
        t.endTokens = {QStringLiteral("[END_OF_TEXT]"), QStringLiteral("<|end|>"), QStringLiteral("<|eot_id|>"),
                       QStringLiteral("<|im_end|>"), QStringLiteral("<|endoftext|>")};
        // No entry is a prefix of another ("Polished:" does not open "Polished version:"), so list
        // order does not decide which one matches. The three "Here" entries are the ones that end
        // in a letter, and withoutModelPreamble relies on that to look for a longer announcing
        // clause.
        for (const char* preamble :
             {"Here's", "Here is", "Here are", "Polished:", "Polished version:", "Output:", "Result:", "I suggest:", "I propose:",
              "I recommend:", "You could write:", "You could say:", "How about:", "What about:", "Final message:",
              "Final version:", "Suggested message:", "Suggested text:", "Corrected:", "Corrected version:", "Corrected text:",
              "Fixed:", "Fixed version:", "Fixed text:", "Hallo,"})
            t.preambles << QString::fromUtf8(preamble);
        // The lazy ".*?" stops at the first closing mark, and a dot does not cross a line break,
        // so one match covers at most one sentence or lead-in on its line.
        for (const char16_t* pattern :
             {u"^Ich könnte.*?:", u"^Könnten wir.*?\\?", u"^Hier ist.*?:", u"^Das könnte.*?:", u"^Das System.*?\\.",
              u"^Diese Funktion.*?\\.", u"^Dieser Ansatz.*?\\.", u"^The system.*?\\.", u"^This feature.*?\\.",
              u"^This approach.*?\\."})
            t.commentary.push_back(makeConstantRegex(QString::fromUtf16(pattern), Regex::CaseInsensitive | Regex::AnchorsMatchLines));
        return t;
    }();
    return tables;
}

// The folded words of a text, punctuation dropped, joined by single spaces.
QString normalizedForDictationComparison(const QString& text)
{
    // Any character that is neither a letter nor a digit ends a word, so "e-mail" counts as the
    // two words "e" and "mail".
    QStringList words;
    QString current;
    for (QChar c : TextTools::folded(text)) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        words << current;
    // The outer blanks let a caller search for " word " and hit whole words only, also at both
    // ends of the text. A text without words becomes two blanks.
    return QLatin1Char(' ') + words.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

// A span that opens with words the speaker dictated is the speaker's text, not the model's
// commentary: its first four words (all, when fewer) occur in the dictated text.
bool wasDictated(const QString& span, const QString& dictatedText)
{
    const QStringList spanWords = normalizedForDictationComparison(span).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Without words to compare, or without a dictation, nothing proves the span was spoken, so it
    // counts as the model's.
    if (spanWords.isEmpty() || dictatedText.isEmpty())
        return false;
    // Comparing four words tolerates a model that changed the end of a dictated sentence. The
    // words must stand next to each other, but may occur anywhere in the dictation.
    const QString opening = QLatin1Char(' ') + spanWords.mid(0, 4).join(QLatin1Char(' ')) + QLatin1Char(' ');
    return normalizedForDictationComparison(dictatedText).contains(opening);
}

// Drops a preamble of `preambleLength` characters that opens `text`. "Here is the corrected
// text: …" names what follows: the whole announcing clause goes, up to its colon on the first
// line, unless the speaker dictated that clause; otherwise only the preamble's own words go.
QString withoutModelPreamble(const QString& text, qsizetype preambleLength, const QString& dictatedText)
{
    // preambleLength must be at least 1, since the next test reads the preamble's last character.
    const QString rest = text.mid(preambleLength);
    if (!text.at(preambleLength - 1).isLetter())  // the preamble ends in its own colon or comma
        return rest.trimmed();
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // A colon on a later line belongs to the text itself, so only the preamble's words go.
    if (colon < 0 || (lineEnd >= 0 && colon > lineEnd))
        return rest.trimmed();
    const QString clause = rest.left(colon);
    const QString after = rest.mid(colon + 1).trimmed();
    // With nothing after the colon, cutting the clause would leave an empty answer. In the normal
    // case "Here is the corrected text: See you" has the clause " the corrected text" and gives
    // "See you".
    if (after.isEmpty() || wasDictated(clause, dictatedText))
        return rest.trimmed();
    return after;
}

}  // namespace

// Strips the model's additions in a fixed order: end tokens, one preamble, commentary, a German
// suggestion lead-in, then enclosing quotes. The dictated text is the evidence for keeping a
// preamble or commentary match; with an empty one, none is kept on that ground.
QString TextPolisher::cleanLLMResponse(const QString& response, const QString& dictatedText)
{
    const ResponseCleaningTables& t = responseCleaningTables();
    QString text = response;
    // Tokens go first, because one at the start would hide a preamble and one at the end would
    // hide a closing quote.
    for (const QString& token : t.endTokens)
        text.remove(token);

    const QString lower = text.toLower();
    for (const QString& preamble : t.preambles) {
        if (lower.startsWith(preamble.toLower())) {
            // Only a preamble the speaker did not say goes: a dictation that opens with "Hallo," or
            // "Here is" keeps that opening.
            QString spoken = preamble;
            // The dictation may lack the mark the model writes, so "Hallo," is compared as
            // "Hallo".
            while (spoken.endsWith(QLatin1Char(':')) || spoken.endsWith(QLatin1Char(',')))
                spoken.chop(1);
            if (!dictatedText.trimmed().startsWith(spoken, Qt::CaseInsensitive))
                text = withoutModelPreamble(text, preamble.size(), dictatedText);
            // The search ends at the first match even when the speaker said it, so at most one
            // preamble is removed.
            break;
        }
    }

    for (const Regex& commentary : t.commentary) {
        text = TextTools::replaceEachMatch(commentary, text, [&](const RegexMatch& match) -> std::optional<QString> {
            // An empty optional keeps the match, whereas an empty string deletes it.
            if (wasDictated(match.captured(), dictatedText))
                return std::nullopt;
            return QString();
        });
        // Trimming between patterns brings the next sentence to the start of the text, where the
        // "^" of a later pattern can reach it.
        text = text.trimmed();
    }

    if (text.contains(QLatin1String("Hier ist ein Vorschlag:")) || text.contains(QLatin1String("Vorschlag:"))) {
        // The longer phrase is sought first so that its own opening words go too. Everything
        // before the cue is cut as well: "Gern. Hier ist ein Vorschlag: Bis morgen" becomes "Bis
        // morgen".
        qsizetype at = text.indexOf(QLatin1String("Hier ist ein Vorschlag:"), 0, Qt::CaseInsensitive);
        qsizetype length = QStringLiteral("Hier ist ein Vorschlag:").size();
        if (at < 0) {
            at = text.indexOf(QLatin1String("Vorschlag:"), 0, Qt::CaseInsensitive);
            length = QStringLiteral("Vorschlag:").size();
        }
        if (at >= 0)
            text = text.mid(at + length).trimmed();
    }
    text = text.trimmed();
    // Peels nested pairs one at a time. A lone quote both starts and ends the text, so the size
    // test keeps it from being taken for a pair.
    while (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2).trimmed();
    // Three quotes in a row peel down to a single one, which carries no text.
    if (text == QLatin1String("\""))
        text.clear();
    // Runs after the double quotes, so single quotes directly inside double ones are peeled too,
    // while double quotes inside single ones stay.
    while (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2).trimmed();
    // The German pair opens low (U+201E) and closes high (U+201C); one such layer is removed.
    if (text.size() >= 2 && text.startsWith(QChar(0x201E)) && text.endsWith(QChar(0x201C)))
        text = text.mid(1, text.size() - 2).trimmed();
    return text.trimmed();
}

// Reports a likely cut-off answer when two signs meet: the output has clearly fewer words than the
// input, and the input's first four words are missing from it. Both sides are lower-cased and
// reduced to words, so case does not count.
bool TextPolisher::isLikelyTruncatedDictationOutput(const QString& input, const QString& output)
{
    const auto normalize = [](const QString& text) { return TextTools::words(text.toLower()).join(QLatin1Char(' ')); };
    const QString in = normalize(input);
    const QString out = normalize(output);
    const QStringList inputWords = in.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList outputWords = out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Short dictations shrink a lot through ordinary clean-up, so fewer than ten input words give
    // no verdict. An output of fewer than three words, an empty one included, also returns false.
    if (inputWords.size() < 10 || outputWords.size() < 3)
        return false;
    const QString head = inputWords.mid(0, 4).join(QLatin1Char(' '));
    // For 20 input words the limit is 12: an output of 11 words counts as short, one of 12 does
    // not.
    return double(outputWords.size()) < 0.6 * double(inputWords.size()) && !out.contains(head);
}

}  // namespace ploxen
