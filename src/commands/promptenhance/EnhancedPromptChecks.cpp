/*
 * Turns a model's raw reply into a checked brief or into nothing. Control runs through
 * validatedResult: the reply is cleaned first, then the heading and length checks judge the
 * cleaned string, and that same string is returned with the caller's metadata. The checks keep no
 * state between calls beyond a constant title list and one compiled expression, so each verdict
 * depends only on the candidate and the source.
 */
#include "commands/promptenhance/EnhancedPromptChecks.h"

#include "records/DictationProcessingRecord.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

TextAuthor PromptEnhanceExecutionMetadata::author() const
{
    // Provider names are compared exactly, case included: a provider spelled "Local" would be
    // credited as a model off the device.
    if (provider == QLatin1String("none"))
        return TextAuthor::bySource(DictationProcessingTrace::kWrittenByRules);
    return TextAuthor::byModel({model, provider == QLatin1String("local")});
}

}  // namespace ploxen

namespace ploxen::EnhancedPromptChecks {

namespace {

QString trimmedLines(const QString& text)
{
    // Spaces, tabs and newlines at both ends.
    qsizetype from = 0;
    qsizetype to = text.size();
    // Just these four characters count as blank; a no-break space at either end stays.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    // The from < to guards keep both loops inside the text, so a text of blanks alone ends with
    // from equal to to and gives an empty string.
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Tests the trimmed, lower-cased line, so every phrase listed here must be lower case to match. A
// hit costs the whole line, including whatever follows the phrase.
bool isEchoLine(const QString& line)
{
    const QString form = TextTools::trimmed(line).toLower();
    // This one must be the entire line: "Rules:" is dropped, while "Rules: keep it short" stays.
    if (form == QLatin1String("rules:"))
        return true;
    for (const char* echo : {"you are an expert prompt engineer", "output only markdown", "use this exact section order"}) {
        if (form.contains(QLatin1String(echo)))
            return true;
    }
    for (const char* lead : {"detected purpose:", "top source topics:", "ambiguous references:", "here is the final prompt", "here's the final prompt",
                             "- output language:", "- style:", "- intent:"}) {
        if (form.startsWith(QLatin1String(lead)))
            return true;
    }
    return false;
}

void logVerdict(bool accepted, const PromptEnhanceExecutionMetadata& metadata, qsizetype length)
{
    const QString fields = QStringLiteral("backend=%1 provider=%2 model=%3 route=%4 length=%5")
                               .arg(metadata.backend, metadata.provider, metadata.model, metadata.route)
                               .arg(length);
    if (accepted)
        LogLine(QStringLiteral("[PromptEnhancer]"), QStringLiteral("🪄")).text(QStringLiteral("accepted ") + fields);
    else
        LogLine(QStringLiteral("[PromptEnhancer]"), QStringLiteral("⚠️")).text(QStringLiteral("rejected candidate ") + fields);
}

}  // namespace

const QStringList& requiredSectionTitles()
{
    // Entries must stay lower case, because hasRequiredSections looks for them in lower-cased
    // text. Their spaces don't matter there.
    static const QStringList titles{QStringLiteral("role"),          QStringLiteral("goal"),
                                    QStringLiteral("current context"), QStringLiteral("requested changes"),
                                    QStringLiteral("behavioral rules"), QStringLiteral("ui / ux direction"),
                                    QStringLiteral("technical constraints"), QStringLiteral("validation"),
                                    QStringLiteral("done criteria"), QStringLiteral("assumptions")};
    return titles;
}

QString sanitizeEnhancedPromptOutput(const QString& text)
{
    const QString input = trimmedLines(text);
    if (input.isEmpty())
        return {};
    // Anchors are tried in list order, not by their position in the text, so a heading at a line
    // start wins over the same words met earlier within a sentence. "Sure!\n## Role\nX" matches
    // the first anchor at index 5, and trimming removes the newline it begins with, leaving "##
    // Role\nX". Matching is case-sensitive, so "## role" falls through to the line filter.
    for (const char* anchor : {"\n## Role", "## Role", "\n# Role", "# Role", "\n1) Role", "1) Role", "\n1. Role", "1. Role"}) {
        const qsizetype at = input.indexOf(QLatin1String(anchor));
        if (at >= 0)
            return trimmedLines(input.mid(at));
    }
    QStringList kept;
    for (const QString& line : input.split(QLatin1Char('\n'))) {
        if (!isEchoLine(line))
            kept << line;
    }
    // Dropped lines can leave their surrounding blank lines touching; three or more newlines
    // become two, which is one blank line.
    static const Regex breaks(QStringLiteral(R"(\n{3,})"));
    const QString result = trimmedLines(breaks.replace(kept.join(QLatin1Char('\n')), QStringLiteral("\n\n")));
    // When every line was an echo, the trimmed input comes back instead, so the result is empty
    // only for blank input.
    return result.isEmpty() ? input : result;
}

bool hasRequiredSections(const QString& text)
{
    // Case and spaces are removed on both sides, so "## Current Context" and "3) Current Context"
    // both contain the key "currentcontext" after an accepted mark. The order of the sections is
    // not checked.
    const QString compact = text.toLower().remove(QLatin1Char(' '));
    return std::all_of(requiredSectionTitles().begin(), requiredSectionTitles().end(), [&](const QString& title) {
        const QString key = QString(title).remove(QLatin1Char(' '));
        return compact.contains(QStringLiteral("##") + key) || compact.contains(QLatin1Char(')') + key)
               || compact.contains(QLatin1Char('.') + key);
    });
}

bool looksSuspiciouslyShortEnhancedPrompt(const QString& source, const QString& candidate)
{
    const qsizetype sourceCharacters = TextTools::graphemeCount(source);
    const qsizetype sourceWords = TextTools::words(source).size();
    // Both limits must hold for a source to skip the checks: 200 characters in 40 words still goes
    // through them.
    if (sourceCharacters <= 220 && sourceWords < 36)
        return false;
    if (!hasRequiredSections(candidate))
        return true;
    // The floor follows the source within bounds: 1010 characters ask for 828, 300 would give 246
    // but are raised to 360, and 2000 would give 1640 but are capped at 1200.
    const qsizetype minimumCharacters = std::clamp<qsizetype>(qsizetype(double(sourceCharacters) * 0.82), 360, 1200);
    if (TextTools::graphemeCount(candidate) < minimumCharacters)
        return true;
    // Likewise for words: 110 ask for 85, 40 are raised to 68, and 300 are capped at 180. Reaching
    // the minimum exactly passes.
    const qsizetype minimumWords = std::clamp<qsizetype>(qsizetype(double(sourceWords) * 0.78), 68, 180);
    return TextTools::words(candidate).size() < minimumWords;
}

std::optional<PromptEnhancementResult> validatedResult(const QString& candidate, const QString& source,
                                                       const PromptEnhanceExecutionMetadata& metadata)
{
    const QString sanitized = sanitizeEnhancedPromptOutput(candidate);
    const qsizetype length = TextTools::graphemeCount(sanitized);
    // The headings are tested on their own because the length check returns early for short
    // sources, which need all the sections too.
    if (!hasRequiredSections(sanitized) || looksSuspiciouslyShortEnhancedPrompt(source, sanitized)) {
        logVerdict(false, metadata, length);
        return std::nullopt;
    }
    logVerdict(true, metadata, length);
    return PromptEnhancementResult{sanitized, metadata};
}

}  // namespace ploxen::EnhancedPromptChecks
