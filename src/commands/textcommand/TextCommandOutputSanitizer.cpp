/*
 * Turns a model's raw answer into text for the user and judges whether the outcome is usable.
 * sanitize picks a route: inline writing is only trimmed, JSON mode cuts out the object,
 * translations have labels and notes resolved against the source text, and the remaining kinds
 * lose echoed instructions line by line and, for some of them, a leading paragraph too. isValid
 * repeats the translation step to see whether anything is left to change, so both calls need the
 * same kind, mode and source text to agree. An answer with nothing worth keeping becomes empty
 * text, which isValid rejects.
 */
#include "commands/textcommand/TextCommandOutputSanitizer.h"

#include <QTextBoundaryFinder>

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <array>

namespace ploxen::TextCommandOutputSanitizer {

namespace {

// Translation annotations; the position is the annotation's kind.
const std::array<Regex, 7>& annotationPatterns()
{
    // The order matters to normalizeTranslateOutput: it cuts the label of kinds 0 and 1 and keeps
    // the rest of the line, skips a line of kind 6, and stops at kinds 2 to 5 when no content
    // precedes them. The array length must equal that of its sourceCounts.
    static const std::array<Regex, 7> patterns{
        Regex(QStringLiteral(
            R"((?i)^[\t *_(\[]*(?:translation|translated\s+text|übersetzung|traduction|traducci[oó]n)[\t *_]*[:\]–-][\t *_]*)")),
        Regex(QStringLiteral(
            R"((?i)^[\t *]*(?:(?:here(?:'s| is)\s+(?:the\s+|your\s+)?(?:translation|translated text))|(?:hier ist (?:die|deine) übersetzung)|(?:(?:der|die|das) (?:bereitgestellte|angegebene|gegebene) (?:satz|text) (?:ist|wurde)[^\n:]*übersetz[^\n:]*))[\t *]*:[\t *]*)")),
        Regex(QStringLiteral(R"((?i)^[\t *_(\[]*(?:notes?|hinweise?|anmerkung(?:en)?|remarques?|notas?)[\t *_]*[:\]])")),
        Regex(QStringLiteral(
            R"((?i)^[\t *_(\[]*(?:source(?: text)?|original(?: text)?|quelle|ursprungstext|originalsatz|originaltext|(?:the )?requested sentence)[\t *_]*[:\]])")),
        Regex(QStringLiteral(
            R"((?i)^[\t *_(\[]*(?:source language hint|target language|langue source|langue cible|idioma de origen|idioma de destino|hinweis zur ausgangssprache|zielsprache)[\t *_]*:)")),
        Regex(QStringLiteral(
            R"((?i)^[\t *_(\[]*(?:übersetzungssatz\b|bitte beachten sie[^\n]*(?:korrigierte|korrekte) übersetzung|in diesem kontext wurde (?:der satz|der text)[^\n]*übersetzt|(?:explanation|erklärung|correction|korrektur)[\t *_]*:))")),
        Regex(QStringLiteral(
            R"((?i)^\s*(?:the user wants me to|i need to follow these guidelines|(?:\d+[.)]\s*)?(?:direct translation|translate to german|translate the given text|output only the transformed text|return only the translated text|guidelines:)))")),
    };
    return patterns;
}

// Run over several joined lines at once, hence the multiline flag: the last alternative may match
// at any line start, while the ".*" ones must find both words on one line.
const Regex& correctionPattern()
{
    static const Regex pattern(QStringLiteral(
        R"((?im)übersetzungssatz|correct(?:ed)? translation|mistake in the original|korrigierte.*übersetzung|korrekte.*übersetzung|^[\t *_(\[]*(?:correction|korrektur)[\t *_]*:)"));
    return pattern;
}

// Has no case flag, so it relies on isInstructionLeakLine passing folded text. "2. check the
// grammar" matches, "2. buy milk" does not.
const Regex& numberedInstructionLine()
{
    static const Regex pattern(
        QStringLiteral(R"(^\d+\.\s+.*(translate|output|guideline|rule|analysis|reasoning|grammar|preserv|language).*$)"));
    return pattern;
}

// Counts only "\n", so text with other newline characters has to be split by linesOf and rejoined
// first.
const Regex& manyLineBreaks()
{
    static const Regex pattern(QStringLiteral("\\n{3,}"));
    return pattern;
}

// Compared with folded text, so entries must be in lower case. A match anywhere in the line is
// enough, which is why these are long, telling phrases.
const QStringList kContainedLeakPhrases{
    QStringLiteral("the user wants me to"),        QStringLiteral("i need to follow these guidelines"),
    QStringLiteral("direct translation"),          QStringLiteral("output only the transformed text"),
    QStringLiteral("output only the rewritten"),   QStringLiteral("translate the given text"),
    QStringLiteral("translate to german"),         QStringLiteral("return only the translated text"),
    QStringLiteral("return only the transformed text"), QStringLiteral("return only the rephrased text"),
    QStringLiteral("guidelines:"),
};
// Common words that may well occur inside a real sentence, so they count only at the start of the
// line.
const QStringList kLeadingLeakPhrases{
    QStringLiteral("let me translate"), QStringLiteral("here is the translation"), QStringLiteral("sure,"),
    QStringLiteral("here's"),           QStringLiteral("here is"),                 QStringLiteral("i will"),
    QStringLiteral("let me"),           QStringLiteral("original:"),
};
// isValid rejects a text that has one of these anywhere, not just near its start.
const QStringList kForbiddenPhrases{
    QStringLiteral("the user wants me to"),   QStringLiteral("i need to follow these guidelines"),
    QStringLiteral("output only"),            QStringLiteral("direct translation"),
    QStringLiteral("return only the translated text"), QStringLiteral("return only the rephrased text"),
    QStringLiteral("reasoning:"),             QStringLiteral("analysis:"),
};
// Stripping takes off one label only: "Post: Draft: Hello" becomes "Draft: Hello", which this list
// then catches. "option 1" and "hook:" are not stripped at all.
const QStringList kForbiddenDraftOpenings{
    QStringLiteral("here is your draft"), QStringLiteral("here's your draft"), QStringLiteral("draft:"),
    QStringLiteral("caption:"),           QStringLiteral("post:"),             QStringLiteral("option 1"),
    QStringLiteral("option 2"),           QStringLiteral("hook:"),             QStringLiteral("explanation:"),
};

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The pieces between newline characters; every newline character separates, empty pieces stay.
QStringList linesOf(const QString& text)
{
    // The result is never empty: empty text gives one empty piece. "a\r\nb" gives "a", "" and "b",
    // because the two characters separate one after the other.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    lines << text.mid(start);
    return lines;
}

QString collapseBreaks(const QString& text)
{
    return manyLineBreaks().replace(text, QStringLiteral("\n\n"));
}

// kind indexes annotationPatterns and sourceCounts; end is the offset just past the label, where
// the line's own text begins.
struct Annotation {
    int kind = -1;
    qsizetype end = 0;
};

// The lowest matching kind wins. "Translation: Hallo" gives kind 0 and end 13, so cutting there
// leaves "Hallo".
std::optional<Annotation> annotationOf(const QString& line)
{
    const auto& patterns = annotationPatterns();
    for (int kind = 0; kind < int(patterns.size()); ++kind) {
        if (const auto match = patterns[kind].firstMatch(line))
            return Annotation{kind, match->end()};
    }
    return std::nullopt;
}

bool containsAny(const QString& text, const QStringList& phrases)
{
    for (const QString& phrase : phrases) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

bool startsWithAny(const QString& text, const QStringList& phrases)
{
    for (const QString& phrase : phrases) {
        if (text.startsWith(phrase))
            return true;
    }
    return false;
}

}  // namespace

// The opening fence line goes as a whole, with any language name on it. Text after the closing
// fence is dropped, and without a closing fence everything to the end is kept.
QString stripMarkdownFences(const QString& text)
{
    const QString trimmed = TextTools::trimmed(text);
    if (!trimmed.startsWith(QLatin1String("```")))
        return trimmed;
    const QStringList lines = linesOf(trimmed);
    QStringList inner;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("```")))
            break;
        inner << lines.at(i);
    }
    return TextTools::trimmed(inner.join(QLatin1Char('\n')));
}

// Looks at braces only and parses nothing, so a result is not proof of valid JSON. The span runs
// from the first "{" to the last "}", which keeps nested objects whole.
std::optional<QString> extractJSONObjectIfPresent(const QString& text)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}')))
        return trimmed;
    const qsizetype first = trimmed.indexOf(QLatin1Char('{'));
    const qsizetype last = trimmed.lastIndexOf(QLatin1Char('}'));
    // Also covers braces in the wrong order: "a} {b" has its last "}" at 1 and its first "{" at 3.
    if (first < 0 || last < 0 || last < first)
        return std::nullopt;
    return TextTools::trimmed(trimmed.mid(first, last - first + 1));
}

// Compares whole graphemes, so a quote mark carrying a combining mark does not count as a quote.
// Takes off one layer; a pair with nothing inside gives an empty string, which differs from none.
std::optional<QString> unwrapSingleQuotedPayload(const QString& text)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the first and the last character matter: find their boundaries, not every one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype firstEnd = finder.toNextBoundary();
    finder.toEnd();
    const qsizetype lastStart = finder.toPreviousBoundary();
    if (firstEnd <= 0 || lastStart < firstEnd)
        return std::nullopt;  // fewer than two characters
    const QStringView first = QStringView(trimmed).left(firstEnd);
    const QStringView last = QStringView(trimmed).mid(lastStart);
    static const std::array<std::pair<QString, QString>, 4> pairs{{
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("\u201C"), QStringLiteral("\u201D")},
        {QStringLiteral("'"), QStringLiteral("'")},
        {QStringLiteral("\u2018"), QStringLiteral("\u2019")},
    }};
    for (const auto& [open, close] : pairs) {
        if (first == open && last == close)
            return TextTools::trimmed(trimmed.mid(firstEnd, lastStart - firstEnd));
    }
    return std::nullopt;
}

QString normalizeTranslateOutput(const QString& text, const std::optional<QString>& sourceText)
{
    // Annotations the user's own text carries may come back translated.
    std::array<int, 7> sourceCounts{};
    // Each count is an allowance: one "Note:" line in the source lets one line of that kind
    // through in the answer, in whichever listed language it returns. Without a source all
    // allowances are zero.
    if (sourceText) {
        for (const QString& line : linesOf(*sourceText)) {
            if (const auto annotation = annotationOf(line))
                ++sourceCounts[annotation->kind];
        }
    }
    const QStringList lines = linesOf(text);
    QStringList kept;
    bool keptContent = false;
    qsizetype stopAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const auto annotation = annotationOf(line);
        if (!annotation) {
            kept << line;
        } else if (sourceCounts[annotation->kind] > 0) {
            --sourceCounts[annotation->kind];
            kept << line;
        } else if (keptContent) {
            // Once there is content, an unexpected annotation of any kind, even a translation
            // label, ends the translation; this line and all after it are left out.
            stopAt = i;
            break;
        } else if (annotation->kind == 0 || annotation->kind == 1) {
            // The translation may follow on the same line. If the label stands alone, an empty
            // piece is kept, keptContent stays false and the next line is still treated as the
            // beginning.
            kept << line.mid(annotation->end);
        } else if (annotation->kind == 6) {
            // Must bypass the check below, since kept may still be empty here and last() needs an
            // element.
            continue;
        } else {
            stopAt = i;
            break;
        }
        if (!TextTools::trimmed(kept.last()).isEmpty())
            keptContent = true;
    }
    if (stopAt >= 0) {
        // A model that discussed or corrected the source instead of translating it gave no
        // translation at all.
        const QString remainder = lines.mid(stopAt).join(QLatin1Char('\n'));
        // Discards even lines already kept: "Hallo" followed by "Correction: ..." gives empty
        // text. A plain trailing note only gets cut off.
        if (correctionPattern().matches(remainder))
            return QString();
    }
    const QString result = TextTools::trimmed(collapseBreaks(kept.join(QLatin1Char('\n'))));
    // Quotes around the whole source belong to the text, so the translation keeps its own.
    if (sourceText && unwrapSingleQuotedPayload(*sourceText))
        return result;
    if (const auto inner = unwrapSingleQuotedPayload(result))
        return *inner;
    return result;
}

bool isInstructionLeakLine(const QString& line)
{
    const QString folded = TextTools::trimmed(TextTools::folded(line));
    if (folded.isEmpty())
        return false;
    return containsAny(folded, kContainedLeakPhrases) || startsWithAny(folded, kLeadingLeakPhrases)
           || numberedInstructionLine().matches(folded);
}

// Removes at most the first paragraph, and leaves empty text if that was the only one. Paragraphs
// are found by "\n\n", so line breaks must already be plain "\n".
QString stripLeadingMetaParagraph(const QString& text)
{
    QStringList paragraphs;
    for (const QString& piece : text.split(QStringLiteral("\n\n"))) {
        const QString trimmed = TextTools::trimmed(piece);
        if (!trimmed.isEmpty())
            paragraphs << trimmed;
    }
    if (paragraphs.isEmpty())
        return text;
    QString first = paragraphs.first();
    // Joins the lines so that a phrase broken across two of them is still found.
    first.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!isInstructionLeakLine(first))
        return text;
    return TextTools::trimmed(paragraphs.mid(1).join(QStringLiteral("\n\n")));
}

QString normalizeContentDraftOutput(const QString& text)
{
    static const Regex label(QStringLiteral(R"((?i)^\s*(?:draft|post|caption|tweet|thread|linkedin post|instagram caption)\s*:\s*)"));
    static const Regex announcement(
        QStringLiteral(R"((?i)^\s*(?:here(?:'s| is)\s+(?:your\s+)?(?:draft|post|caption|tweet|thread))\s*:\s*)"));
    QString draft = TextTools::trimmed(text);
    if (draft.isEmpty())
        return draft;
    // Both patterns are anchored at the start and run in this order, so "Draft: Here's your post:
    // Hi" becomes "Hi".
    draft = label.replaceFirst(draft, QString());
    draft = announcement.replaceFirst(draft, QString());
    draft = TextTools::trimmed(collapseBreaks(draft));
    // A short quoted draft keeps its quotes: they are likely the point of it.
    if (const auto inner = unwrapSingleQuotedPayload(draft); inner && TextTools::graphemeCount(*inner) >= 19)
        return *inner;
    return draft;
}

QString sanitize(const QString& text, TextCommandKind kind, bool jsonMode, const std::optional<QString>& sourceText,
                 TextCommandSanitizationMode mode)
{
    // JSON mode takes precedence over inline writing, so the object is still extracted there.
    if (mode == TextCommandSanitizationMode::inlineWriting && !jsonMode)
        return TextTools::trimmed(text);
    const QString cleaned = TextTools::trimmed(LLMUserFacingOutputSanitizer::sanitize(text));
    if (jsonMode) {
        const QString unfenced = stripMarkdownFences(cleaned);
        return extractJSONObjectIfPresent(unfenced).value_or(unfenced);
    }
    // Has to come before the line filter, which would drop "Here is the translation: Hallo" whole
    // instead of keeping "Hallo".
    if (kind == TextCommandKind::translate)
        return normalizeTranslateOutput(cleaned, sourceText);

    // Only echoed instructions before the first line of content go; every kept line loses its
    // surrounding blanks.
    QStringList kept;
    bool keptContent = false;
    for (const QString& raw : linesOf(cleaned)) {
        const QString line = TextTools::trimmed(raw);
        if (line.isEmpty()) {
            // Blank lines after content stay, because stripLeadingMetaParagraph needs them to tell
            // paragraphs apart.
            if (!kept.isEmpty())
                kept << QString();
            continue;
        }
        if (!keptContent && isInstructionLeakLine(line))
            continue;
        kept << line;
        keptContent = true;
    }
    const QString filtered = TextTools::trimmed(collapseBreaks(kept.join(QLatin1Char('\n'))));
    switch (kind) {
    case TextCommandKind::article:
    case TextCommandKind::howTo:
    case TextCommandKind::summarize:
        return filtered;
    case TextCommandKind::contentDraft:
        // The paragraph goes first, so that a label on the draft behind it moves to the start,
        // where the anchored patterns can see it.
        return normalizeContentDraftOutput(stripLeadingMetaParagraph(filtered));
    case TextCommandKind::translate:
    case TextCommandKind::grammarCorrect:
    case TextCommandKind::rephrase:
    case TextCommandKind::emailDraft:
        break;
    }
    // Catches what the line filter lets through: in "Okay." followed by "Output only the rewritten
    // text", the first line counts as content and shields the second, but the joined paragraph
    // still matches.
    return stripLeadingMetaParagraph(filtered);
}

bool isValid(const QString& text, TextCommandKind kind, bool jsonMode, const std::optional<QString>& sourceText,
             TextCommandSanitizationMode mode)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return false;
    // Decided on the braces alone; the leak and phrase checks below do not apply to JSON.
    if (jsonMode)
        return extractJSONObjectIfPresent(trimmed).has_value();
    if (LLMUserFacingOutputSanitizer::containsLeak(trimmed))
        return false;
    // A translation that normalising would still change carries a label, a note or a second layer
    // of quotes.
    if (kind == TextCommandKind::translate && mode != TextCommandSanitizationMode::inlineWriting)
        return normalizeTranslateOutput(trimmed, sourceText) == trimmed;
    const QString folded = TextTools::folded(trimmed);
    // Applies to inline writing too, including inline translations; other translations have
    // returned above.
    if (containsAny(folded, kForbiddenPhrases))
        return false;
    if (mode == TextCommandSanitizationMode::inlineWriting)
        return true;
    switch (kind) {
    case TextCommandKind::grammarCorrect:
    case TextCommandKind::rephrase:
        return !folded.contains(QLatin1String("guidelines:")) && !folded.contains(QLatin1String("original:"));
    case TextCommandKind::emailDraft:
        // Counts graphemes of the trimmed text: 19 is too short, 20 passes.
        return TextTools::graphemeCount(trimmed) > 19;
    case TextCommandKind::contentDraft:
        if (startsWithAny(TextTools::trimmed(folded), kForbiddenDraftOpenings))
            return false;
        return TextTools::graphemeCount(trimmed) > 19;
    // A translation does not get this far: it was decided by the normalization check or, for
    // inline writing, by the return before the switch.
    case TextCommandKind::translate:
    case TextCommandKind::article:
    case TextCommandKind::howTo:
    case TextCommandKind::summarize:
        break;
    }
    return true;
}

}  // namespace ploxen::TextCommandOutputSanitizer
