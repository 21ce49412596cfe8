/*
 * Turns dictated note text into the wording that gets stored. Text that opens with a trigger is
 * treated as a command: its command words and courtesies are cut off, the rest is split into
 * clauses, each clause is reduced to its core, and the distinct ones are joined into one sentence.
 * Other text skips all of that. Both ways end in the caller's final normalisation, after which a
 * full stop it may have added is taken off again. The word tables drive the reduction, and when
 * that yields nothing or saves no length the user's own words are kept.
 */
#include "settings/NoteCommandNormalizer.h"

#include "platform/Regex.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace ploxen::NoteCommandNormalizer {

namespace {

// Lowercase, because they are compared with lowercased text. Some, such as "dass ich ", have no
// counterpart in the command prefixes; they only start the reduction, and the clause tables do the
// cutting.
const QStringList kTriggers = {
    QStringLiteral("notiere dir"), QStringLiteral("notiz"),       QStringLiteral("an mich"),        QStringLiteral("merk dir"),
    QStringLiteral("merke dir"),   QStringLiteral("dass ich "),   QStringLiteral("melde dich "),    QStringLiteral("meld dich "),
    QStringLiteral("note to myself"), QStringLiteral("to myself"), QStringLiteral("note:"),         QStringLiteral("memo:"),
    QStringLiteral("reminder:"),
};

// The order here does not matter, since trimLeadingPrefixes tries longer entries first. "note "
// without a colon is no trigger, so a plain text beginning "note that" is left alone; the entry is
// cut only from text that some trigger has already opened.
const QStringList kCommandPrefixes = {
    QStringLiteral("notiere dir, dass "), QStringLiteral("notiere dir dass "), QStringLiteral("notiere dir: "),
    QStringLiteral("notiere dir "),       QStringLiteral("notiz an mich. "),   QStringLiteral("notiz an mich: "),
    QStringLiteral("notiz an mich "),     QStringLiteral("notiz. "),           QStringLiteral("notiz: "),
    QStringLiteral("notiz "),             QStringLiteral("an mich. "),         QStringLiteral("an mich: "),
    QStringLiteral("an mich "),           QStringLiteral("note to myself. "),  QStringLiteral("note to myself: "),
    QStringLiteral("note to myself "),    QStringLiteral("to myself. "),       QStringLiteral("to myself: "),
    QStringLiteral("to myself "),         QStringLiteral("note: "),            QStringLiteral("note "),
    QStringLiteral("memo: "),             QStringLiteral("memo "),             QStringLiteral("reminder: "),
    QStringLiteral("reminder "),          QStringLiteral("merk dir, dass "),   QStringLiteral("merk dir dass "),
    QStringLiteral("merk dir "),          QStringLiteral("merke dir, dass "),  QStringLiteral("merke dir dass "),
    QStringLiteral("merke dir "),
};

// The blank after each mark is part of the separator, so "3.5" and "10:30" stay whole. A bare "
// und " is not listed, which keeps "Milch und Brot kaufen" one clause.
const QStringList kClauseSeparators = {
    QStringLiteral(" und dann "), QStringLiteral(". "), QStringLiteral("\u0964 "), QStringLiteral("; "), QStringLiteral(": "),
};

const QStringList kThirdPersonOpenings = {
    QStringLiteral("er ist "),   QStringLiteral("sie ist "),   QStringLiteral("er war "),          QStringLiteral("sie war "),
    QStringLiteral("er wohnt "), QStringLiteral("sie wohnt "), QStringLiteral("er ist umgezogen"), QStringLiteral("sie ist umgezogen"),
};

const QStringList kClauseLeadIns = {
    QStringLiteral("dass "),       QStringLiteral("und "),           QStringLiteral("dann "),      QStringLiteral("bitte "),
    QStringLiteral("ich muss noch "), QStringLiteral("ich muss "),   QStringLiteral("ich sollte noch "),
    QStringLiteral("ich sollte "), QStringLiteral("ich darf nicht vergessen "), QStringLiteral("ich will noch "),
    QStringLiteral("ich will "),
};

const QStringList kModalEndings = {
    QStringLiteral(" machen muss"), QStringLiteral(" erledigen muss"), QStringLiteral(" muss"), QStringLiteral(" sollte"),
    QStringLiteral(" soll"),
};

const QStringList kFillerLeadIns = {
    QStringLiteral("ich "),   QStringLiteral("mir "),    QStringLiteral("mich "),  QStringLiteral("noch "),  QStringLiteral("bitte "),
    QStringLiteral("mal "),   QStringLiteral("einmal "), QStringLiteral("später "), QStringLiteral("dann "), QStringLiteral("ihm "),
    QStringLiteral("ihr "),   QStringLiteral("ihnen "),  QStringLiteral("dir "),   QStringLiteral("ein paar "), QStringLiteral("einige "),
};

const QStringList kArticleLeadIns = {
    QStringLiteral("die "), QStringLiteral("der "),   QStringLiteral("das "),   QStringLiteral("den "),   QStringLiteral("dem "),
    QStringLiteral("des "), QStringLiteral("eine "), QStringLiteral("einen "), QStringLiteral("einem "), QStringLiteral("einer "),
};

bool isClauseTrimCharacter(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '.':
    case ',':
    case ';':
    case ':':
        return true;
    default:
        return false;
    }
}

QString trimmedOfClauseSet(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isClauseTrimCharacter(text[start]))
        ++start;
    while (end > start && isClauseTrimCharacter(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString collapsedWhitespace(const QString& text)
{
    static const Regex runs(QStringLiteral("\\s+"));
    return runs.replace(text, QStringLiteral(" "));
}

// Longest first; equal lengths keep their table order.
QStringList longestFirst(QStringList table)
{
    std::stable_sort(table.begin(), table.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return table;
}

QString trimLeadingPrefixes(const QString& text, const QStringList& prefixes)
{
    // Longest first, so that "merk dir dass " is cut as one piece; with "merk dir " tried before
    // it, the "dass " would be left behind.
    const QStringList ordered = longestFirst(prefixes);
    QString result = text.trimmed();
    // Prefixes can be stacked, so the search starts over after each cut. It ends because each cut
    // shortens the text, which needs every entry in the table to be non-empty.
    for (;;) {
        const auto it = std::find_if(ordered.begin(), ordered.end(),
                                     [&](const QString& p) { return result.startsWith(p, Qt::CaseInsensitive); });
        if (it == ordered.end())
            return result;
        result = trimmedOfClauseSet(result.mid(it->size()));
    }
}

QString trimTrailingSuffixes(const QString& text, const QStringList& suffixes)
{
    const QStringList ordered = longestFirst(suffixes);
    const QString result = text.trimmed();
    // At most one ending is cut, the longest that fits: "Steuer machen muss" becomes "Steuer",
    // where " muss" alone would leave "Steuer machen".
    const auto it = std::find_if(ordered.begin(), ordered.end(), [&](const QString& s) { return result.endsWith(s, Qt::CaseInsensitive); });
    if (it == ordered.end())
        return result;
    return trimmedOfClauseSet(result.chopped(it->size()));
}

QStringList splitClauses(const QString& text)
{
    QString marked = text;
    for (const QString& separator : kClauseSeparators)
        marked.replace(separator, QStringLiteral("|"), Qt::CaseInsensitive);
    // The words after " und " are put back so that each clause still opens with a lead-in that
    // normalizeClause can cut. "Anna anrufen und ich muss Bad putzen" becomes "Anna anrufen" and
    // "ich muss Bad putzen".
    marked.replace(QStringLiteral(" und ich muss "), QStringLiteral("|ich muss "), Qt::CaseInsensitive);
    marked.replace(QStringLiteral(" und ich sollte "), QStringLiteral("|ich sollte "), Qt::CaseInsensitive);
    QStringList clauses;
    for (const QString& piece : marked.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString clause = trimmedOfClauseSet(piece);
        if (!clause.isEmpty())
            clauses << clause;
    }
    return clauses;
}

std::optional<QString> captureValue(const QString& phrase, const QString& clause)
{
    // The phrase must be given in lower case. The value is cut from the clause as spoken, so a
    // name keeps its capitals.
    if (!clause.toLower().startsWith(phrase))
        return std::nullopt;
    return trimmedOfClauseSet(clause.mid(phrase.size()));
}

bool containsLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

std::optional<QString> normalizeClause(const QString& raw)
{
    QString clause = trimmedOfClauseSet(raw);
    if (clause.isEmpty())
        return std::nullopt;
    const QString lowered = clause.toLower();
    // Statements about someone else are not tasks and are dropped. If nothing else remains,
    // commandBody falls back to the spoken words, so "Notiz: er ist krank" still gives "er ist
    // krank".
    if (std::any_of(kThirdPersonOpenings.begin(), kThirdPersonOpenings.end(), [&](const QString& o) { return lowered.startsWith(o); }))
        return std::nullopt;

    auto callBack = captureValue(QStringLiteral("melde dich bei "), clause);
    if (!callBack)
        callBack = captureValue(QStringLiteral("meld dich bei "), clause);
    if (callBack) {
        // "melde dich bei Tom" becomes "Bei Tom melden" and returns here, before the tables below
        // can cut anything from the name.
        const QString name = collapsedWhitespace(trimmedOfClauseSet(*callBack));
        if (name.isEmpty())
            return std::nullopt;
        return QStringLiteral("Bei ") + name + QStringLiteral(" melden");
    }

    // The order of these four cuts matters. "ich muss noch " has to go as a whole before the
    // filler "ich " can break it up and leave "muss noch". Articles come last because fillers may
    // stand in front of them. Example: "dass ich die Blumen gießen muss" loses "dass ", then "
    // muss", then "ich ", then "die ", and leaves "Blumen gießen".
    clause = trimLeadingPrefixes(clause, kClauseLeadIns);
    clause = trimTrailingSuffixes(clause, kModalEndings);
    clause = trimLeadingPrefixes(clause, kFillerLeadIns);
    clause = trimLeadingPrefixes(clause, kArticleLeadIns);
    clause.replace(QStringLiteral(" mal "), QStringLiteral(" "), Qt::CaseInsensitive);
    clause.replace(QStringLiteral("  "), QStringLiteral(" "));
    // The fixed wording replaces the whole clause, so two clauses that both contain the phrase
    // count as duplicates in commandBody.
    if (clause.contains(QStringLiteral("neuigkeiten mitteilen"), Qt::CaseInsensitive))
        clause = QStringLiteral("Neuigkeiten mitteilen");
    clause = collapsedWhitespace(trimmedOfClauseSet(clause));

    // Leftovers made only of digits or signs are no clause.
    if (!containsLetter(clause))
        return std::nullopt;
    return clause.left(1).toUpper() + clause.mid(1);
}

bool endsWithSentencePunctuation(const QString& text)
{
    return text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) || text.endsWith(QLatin1Char('?'));
}

QString finalized(const QString& text)
{
    // The trim removes full stops and commas but not "!" or "?", so "Anna anrufen?" keeps its
    // question mark and gets no full stop.
    QString result = collapsedWhitespace(trimmedOfClauseSet(text));
    if (!endsWithSentencePunctuation(result))
        result += QLatin1Char('.');
    return result;
}

// "merk dir bitte, dass ...", "note to myself please: ...": the courtesy said right after the
// command is the request's, and what follows it may open with the command's "dass" again. After
// a colon or a full stop it is what the note says ("note: please call Tom").
QString withoutCourtesyAfterCommand(const QString& trimmed, const QString& stripped)
{
    // The lookahead demands a word end, so "mal" does not match the start of "malen". The outer
    // repeat takes several courtesies in a row, such as "bitte mal".
    static const Regex courtesy(QStringLiteral("^(?:(?:bitte|please|mal|doch|kurz)(?=[\\s.,:;!-]|$)[ \\t]*,?[ \\t]*)+"),
                                Regex::CaseInsensitive);
    const QString said = trimmed.left(trimmed.size() - stripped.size()).trimmed();
    if (stripped.size() == trimmed.size() || said.endsWith(QLatin1Char(':')) || said.endsWith(QLatin1Char('.')))
        return stripped;
    const std::optional<RegexMatch> polite = courtesy.firstMatch(stripped);
    if (!polite)
        return stripped;
    QString rest = trimmedOfClauseSet(stripped.mid(polite->end()));
    if (rest.startsWith(QStringLiteral("dass "), Qt::CaseInsensitive))
        rest = trimmedOfClauseSet(rest.mid(5));
    // When nothing follows the courtesy, as in "merk dir bitte", the courtesy itself is kept so
    // that the note is not empty.
    return rest.isEmpty() ? stripped : rest;
}

// The command's clauses reduced and joined, or the body that stands in for them.
QString commandBody(const QString& trimmed)
{
    const QString stripped = withoutCourtesyAfterCommand(trimmed, trimLeadingPrefixes(trimmed, kCommandPrefixes));
    QStringList clauses;
    QStringList seen;
    for (const QString& raw : splitClauses(stripped)) {
        const auto clause = normalizeClause(raw);
        // Duplicates are found without regard to case; the first spelling and its place in the
        // order are kept.
        if (!clause || seen.contains(clause->toLower()))
            continue;
        seen << clause->toLower();
        clauses << *clause;
    }
    // "Notiz: 4711" ends here: its only clause has no letter, so the text after the command is
    // returned as "4711", without an added full stop.
    if (clauses.isEmpty())
        return stripped.isEmpty() ? trimmed : stripped;

    QString joined;
    // Two clauses are joined with "&" unless one opens with "bei": "Notiz: Milch kaufen; Anna
    // anrufen" gives "Milch kaufen & Anna anrufen", and with "melde dich bei Tom" in first place
    // it gives "Bei Tom melden und Milch kaufen".
    if (clauses.size() == 2) {
        const bool namesAPlace = clauses[0].toLower().startsWith(QStringLiteral("bei ")) ||
                                 clauses[1].toLower().startsWith(QStringLiteral("bei "));
        joined = clauses.join(namesAPlace ? QStringLiteral(" und ") : QStringLiteral(" & "));
    } else {
        joined = clauses.join(QStringLiteral(" und "));
    }
    // The added full stop counts in the comparison. "Notizbuch kaufen" passes the trigger test
    // through "notiz" but only grows from 16 to 17 characters here, so it comes back as it was
    // spoken.
    const QString result = finalized(joined);
    // A reduction that is not shorter than what was said has not helped: keep the words.
    return result.size() < trimmed.size() ? result : stripped;
}

}  // namespace

QString normalizeForCapture(const QString& text, const FinalNormalization& finalNormalization)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString lowered = trimmed.toLower();
    // A trigger counts only at the very start; the same words later in a text leave it a plain
    // note.
    const bool isCommand =
        std::any_of(kTriggers.begin(), kTriggers.end(), [&](const QString& trigger) { return lowered.startsWith(trigger); });
    const QString body = isCommand ? commandBody(trimmed) : trimmed;

    // An empty finalNormalization is allowed and leaves the body as it is.
    QString normalized = (finalNormalization ? finalNormalization(body) : body).trimmed();
    // A reduced command ends in its own punctuation through finalized and returns here, so its
    // full stop stays.
    if (endsWithSentencePunctuation(body.trimmed()))
        return normalized;
    // The final normalisation may close the sentence; a note that was not closed stays open.
    if (normalized.endsWith(QLatin1Char('.')) && !normalized.endsWith(QStringLiteral("..")))
        normalized.chop(1);
    return normalized;
}

}  // namespace ploxen::NoteCommandNormalizer
