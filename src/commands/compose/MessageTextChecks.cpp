/*
 * Cleans text on both sides of the model call and judges the answer, by regular expressions and
 * size limits. On the way in, normalizeBodyText strips command wording from the body; on the way
 * out, stripCommandLeadFromFinalOutput removes the same kind of wording, looksTruncatedOutput and
 * looksLikeMessageOutput judge the answer, and appendSenderSignoffIfNeeded puts the name under an
 * e-mail. The functions share constant patterns, each list built once on first use. Patterns in a
 * list run in order, each on what the one before left.
 */
#include "commands/compose/MessageTextChecks.h"

#include "commands/compose/MessageTemplates.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QList>
#include <QStringList>

namespace ploxen::MessageTextChecks {

namespace {

const QString kRecipientEN = QStringLiteral(R"((?:\s+to\s+[\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})?)");
const QString kRecipientDE = QStringLiteral(R"((?:\s+an\s+[\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})?)");
const QString kRecipientFR = QStringLiteral(R"((?:\s+à\s+[\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})?)");
const QString kRecipientES = QStringLiteral(R"((?:\s+a\s+[\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})?)");
// The lead ends with the whitespace before the first descriptor word, so a descriptor needs none
// of its own ("write me a short email").
const QString kDescriptorsEN = QStringLiteral(R"((?:\s*(?:detailed|long|short|professional|friendly|formal|polite)){0,3})");
const QString kDescriptorsDE = QStringLiteral(R"((?:\s*(?:ausfuhrliche|ausführliche|lange|kurze|formelle|professionelle|freundliche|knappe)){0,3})");
const QString kDescriptorsFR = QStringLiteral(R"((?:\s*(?:long|detaille|détaillé|professionnel|formel|amical|bref)){0,3})");
const QString kDescriptorsES = QStringLiteral(R"((?:\s*(?:detallado|profesional|formal|amable|breve)){0,3})");

// The (?i) at the start holds for everything joined on after it, so the descriptor and recipient
// pieces carry no flag of their own and have to follow a lead.
const QString kLeadEN = QStringLiteral(R"((?i)^\s*(?:write|create|draft|compose)\s+(?:me\s+)?(?:an?\s+)?)");
const QString kLeadDE = QStringLiteral(R"((?i)^\s*(?:schreib(?:e)?|erstelle|verfasse)\s+(?:mir\s+)?(?:eine?n?\s+)?)");
const QString kLeadFR = QStringLiteral(R"((?i)^\s*(?:ecris|écris|redige|rédige)\s+(?:moi\s+)?(?:un\s+)?)");
const QString kLeadES = QStringLiteral(R"((?i)^\s*(?:escribe|redacta|crea)\s+(?:me\s+)?(?:un\s+)?)");

const QString kToRecipient =
    QStringLiteral(R"((?i)^\s*(?:to|an)\s+[\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2}\s*(?:[,:\-]|\b(?:that|dass|about|wegen|über)\b)?\s*)");
const QString kARecipient =
    QStringLiteral(R"((?i)^\s*(?:à|a)\s+[\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2}\s*(?:[,:\-]|\b(?:que|sobre|sur)\b)?\s*)");
const QString kConjunction = QStringLiteral(R"((?i)^\s*(?:dass|that|que)\s+)");

// Lower case, since callers lower the line first. endsWithClosingOrSignature compares the whole
// line, while appendSenderSignoffIfNeeded looks for a marker inside it, so there "best regards,"
// matches too.
const QStringList kClosingMarkers{QStringLiteral("best"),           QStringLiteral("best regards"),  QStringLiteral("regards"),
                                  QStringLiteral("many thanks"),    QStringLiteral("thanks"),        QStringLiteral("viele grüße"),
                                  QStringLiteral("viele grüsse"),   QStringLiteral("beste grüße"),   QStringLiteral("beste grüsse"),
                                  QStringLiteral("liebe grüße"),    QStringLiteral("liebe grüsse"),  QStringLiteral("mit freundlichen grüßen"),
                                  QStringLiteral("mit freundlichen gruessen")};

// Full commands come first, a bare recipient next and the conjunction last, because an earlier cut
// can expose it. "schreibe mir eine kurze Nachricht: dass ich später komme" loses its lead up to
// the colon, then "dass", and leaves "ich später komme".
const QList<Regex>& bodyLeadPatterns()
{
    static const QList<Regex> patterns{
        Regex(kLeadEN + kDescriptorsEN + QStringLiteral(R"(\s*(?:email|e-?mail|message)\b)") + kRecipientEN + QStringLiteral(R"(\s*(?:[,:\-]|\bthat\b)?\s*)")),
        Regex(kLeadDE + kDescriptorsDE + QStringLiteral(R"(\s*(?:email|e-?mail|nachricht)\b)") + kRecipientDE + QStringLiteral(R"(\s*(?:[,:\-]|\bdass\b)?\s*)")),
        Regex(kLeadFR + kDescriptorsFR + QStringLiteral(R"(\s*(?:email|e-?mail|courriel|message)\b)") + kRecipientFR + QStringLiteral(R"(\s*(?:[,:\-]|\bque\b)?\s*)")),
        Regex(kLeadES + kDescriptorsES + QStringLiteral(R"(\s*(?:correo|e-?mail|email|mensaje)\b)") + kRecipientES + QStringLiteral(R"(\s*(?:[,:\-]|\bque\b)?\s*)")),
        Regex(kLeadEN + kDescriptorsEN + QStringLiteral(R"(\s*(?:email|e-?mail|message)\s+(?:about|regarding|re)\s+)")),
        Regex(kLeadDE + kDescriptorsDE + QStringLiteral(R"(\s*(?:email|e-?mail|nachricht)\s+(?:wegen|über)\s+)")),
        Regex(kLeadFR + kDescriptorsFR + QStringLiteral(R"(\s*(?:email|e-?mail|courriel|message)\s+(?:sur|concernant)\s+)")),
        Regex(kLeadES + kDescriptorsES + QStringLiteral(R"(\s*(?:correo|e-?mail|email|mensaje)\s+(?:sobre)\s+)")),
        Regex(kToRecipient),
        Regex(kARecipient),
        Regex(kConjunction),
    };
    return patterns;
}

// Looser than the body patterns: up to 80 characters may stand between the verb and the noun, but
// no line break, so a verb and a noun on different lines don't match.
const QList<Regex>& outputLeadPatterns()
{
    static const QList<Regex> patterns{
        Regex(QStringLiteral(R"((?i)^\s*(?:write|create|draft|compose)\b[^\n]{0,80}?\b(?:email|e-?mail|message)\b\s*(?:[,:\-]|\b(?:to|that|about|regarding|re)\b)?\s*)")),
        Regex(QStringLiteral(R"((?i)^\s*(?:schreib(?:e)?|erstelle|verfasse)\b[^\n]{0,80}?\b(?:email|e-?mail|nachricht)\b\s*(?:[,:\-]|\b(?:an|dass|wegen|über)\b)?\s*)")),
        Regex(QStringLiteral(R"((?i)^\s*(?:ecris|écris|redige|rédige)\b[^\n]{0,80}?\b(?:email|e-?mail|courriel|message)\b\s*(?:[,:\-]|\b(?:à|que|sur|concernant)\b)?\s*)")),
        Regex(QStringLiteral(R"((?i)^\s*(?:escribe|redacta|crea)\b[^\n]{0,80}?\b(?:correo|e-?mail|email|mensaje)\b\s*(?:[,:\-]|\b(?:a|que|sobre)\b)?\s*)")),
        Regex(kToRecipient),
        Regex(kARecipient),
        Regex(kConjunction),
    };
    return patterns;
}

QString upperFirst(QString text)
{
    if (!text.isEmpty() && text[0].isLower())
        text[0] = text[0].toUpper();
    return text;
}

QString lastLine(const QString& trimmed)
{
    return TextTools::trimmed(trimmed.split(QLatin1Char('\n')).last());
}

// A closing word or a signature name ends a message as surely as a full stop.
bool endsWithClosingOrSignature(const QString& line)
{
    // One to four words of letters, marks, apostrophes, hyphens and full stops. A short phrase
    // without digits or commas fits as well, so looksTruncatedOutput tests for connecting words
    // before it asks here.
    static const Regex signature(QStringLiteral(R"(^[\p{L}\p{M}][\p{L}\p{M}'’\-.]*(?:\s+[\p{L}\p{M}][\p{L}\p{M}'’\-.]*){0,3}$)"));
    return signature.matches(line) || kClosingMarkers.contains(line.toLower());
}

}  // namespace

QString normalizeBodyText(const QString& body, const QString& rawInput, const std::optional<QString>& recipient)
{
    QString text = TextTools::trimmed(body);
    // Without a body the raw command is cut by the fixed rules, and the patterns below still run
    // on what that yields.
    if (text.isEmpty())
        text = MessageTemplates::extractAndCleanBody(rawInput, recipient);
    for (const Regex& pattern : bodyLeadPatterns())
        text = pattern.replace(text, QString());
    static const Regex spaces(QStringLiteral(R"(\s+)"));
    return upperFirst(TextTools::trimmed(spaces.replace(text, QStringLiteral(" "))));
}

QString stripCommandLeadFromFinalOutput(const QString& text)
{
    const QString trimmed = TextTools::trimmed(text);
    QStringList paragraphs = trimmed.split(QStringLiteral("\n\n"));
    const auto strip = [](QString piece) {
        for (const Regex& pattern : outputLeadPatterns())
            piece = pattern.replace(piece, QString());
        return piece;
    };
    QString result;
    if (paragraphs.size() < 2) {
        result = strip(trimmed);
    } else {
        for (QString& paragraph : paragraphs)
            paragraph = strip(paragraph);
        result = paragraphs.join(QStringLiteral("\n\n"));
    }
    static const Regex scaffolding(QStringLiteral(R"((?im)^\s*(?:raw input|output only|rewrite the following)\b.*$)"));
    static const Regex labels(QStringLiteral(R"((?im)^\s*(?:tone|language|recipient)\s*:.*$)"));
    static const Regex blanks(QStringLiteral(R"([ \t]{2,})"));
    static const Regex breaks(QStringLiteral(R"(\n{3,})"));
    // Removed lines leave empty ones behind, so runs of line breaks are cut to one blank line
    // after the removal, not before.
    result = labels.replace(scaffolding.replace(result, QString()), QString());
    result = TextTools::trimmed(breaks.replace(blanks.replace(result, QStringLiteral(" ")), QStringLiteral("\n\n")));
    return upperFirst(result);
}

bool looksTruncatedOutput(const QString& text, MessageOutputContext context)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.size() < 20)
        return false;
    const QString last = lastLine(trimmed);
    // This test must come before the one for a full stop, since "..." ends with a full stop too.
    if (last.endsWith(QLatin1String("...")) || last.endsWith(QChar(0x2026)))
        return true;
    if (last.endsWith(QLatin1Char('.')) || last.endsWith(QLatin1Char('!')) || last.endsWith(QLatin1Char('?')))
        return false;
    const QString lowered = last.toLower();
    // The leading space keeps whole words apart: "we talked to" is caught, "onto" is not. The loop
    // also has to run before the signature test, which "we talked to" would pass as three words of
    // letters.
    for (const char* tail : {" and", " or", " because", " that", " to", " with", " und", " oder", " weil", " dass", " zu", " mit"}) {
        if (lowered.endsWith(QLatin1String(tail)))
            return true;
    }
    const QStringList lines = trimmed.split(QLatin1Char('\n'));
    if (context == MessageOutputContext::email) {
        if (endsWithClosingOrSignature(last))
            return false;
    } else if (lines.size() >= 2 && TextTools::trimmed(lines[lines.size() - 2]).isEmpty() && endsWithClosingOrSignature(last)) {
        // A message's closing on a line of its own ("Cheers" after a blank line) is an ending.
        return false;
    }
    return lines.size() > 2;
}

bool looksLikeMessageOutput(const QString& text, MessageOutputContext context)
{
    const QString trimmed = TextTools::trimmed(text);
    if (trimmed.isEmpty())
        return false;
    QStringList kept;
    for (const QString& line : trimmed.split(QLatin1Char('\n'))) {
        if (!TextTools::trimmed(line).isEmpty())
            kept << line;
    }
    if (kept.size() < 2)
        return false;
    if (context == MessageOutputContext::message)
        return trimmed.size() >= 25;
    // For an e-mail the first two non-blank lines are the subject and a line with a comma, such as
    // the greeting; the 28 words are counted after them, the 180 characters over the whole text.
    const QString first = TextTools::trimmed(kept[0]).toLower();
    if (!first.startsWith(QLatin1String("subject:")) && !first.startsWith(QLatin1String("betreff:")))
        return false;
    if (!kept[1].contains(QLatin1Char(',')) || kept.size() < 6)
        return false;
    return TextTools::words(kept.mid(2).join(QLatin1Char(' '))).size() >= 28 && trimmed.size() >= 180;
}

QString appendSenderSignoffIfNeeded(const QString& text, MessageOutputContext context, const std::optional<QString>& senderDisplayName)
{
    if (context == MessageOutputContext::message || !senderDisplayName)
        return text;
    const QString& sender = *senderDisplayName;
    static const QList<Regex> placeholders{
        Regex(QStringLiteral(R"((?im)^\s*\[(?:your|dein|ihr)\s+name\]\s*$)")),
        Regex(QStringLiteral(R"((?im)^\s*\[(?:your|ihre?)\s+position\]\s*$)")),
        Regex(QStringLiteral(R"((?im)^\s*\[(?:your|ihre?)\s+company\]\s*$)")),
        Regex(QStringLiteral(R"((?im)^\s*\[(?:contact|kontakt)\s+information\]\s*$)")),
    };
    static const Regex breaks(QStringLiteral(R"(\n{3,})"));
    QString cleaned = TextTools::trimmed(text);
    // Placeholder lines go first, so the closing above them becomes the last line: "Best regards,"
    // over "[Your Name]" ends as "Best regards," with the sender under it.
    for (const Regex& placeholder : placeholders)
        cleaned = placeholder.replace(cleaned, QString());
    cleaned = TextTools::trimmed(breaks.replace(cleaned, QStringLiteral("\n\n")));
    // The name anywhere in the text, in whatever case, counts as signed. An empty name is
    // contained in every string and so adds nothing.
    if (cleaned.toLower().contains(sender.toLower()))
        return cleaned;
    QString last;
    for (const QString& line : cleaned.split(QLatin1Char('\n'))) {
        if (!TextTools::trimmed(line).isEmpty())
            last = TextTools::trimmed(line).toLower();
    }
    for (const QString& marker : kClosingMarkers) {
        if (last.contains(marker))
            return cleaned + QLatin1Char('\n') + sender;
    }
    return cleaned + QStringLiteral("\n\nBest\n") + sender;
}

}  // namespace ploxen::MessageTextChecks
