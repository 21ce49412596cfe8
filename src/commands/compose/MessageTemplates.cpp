/*
 * Builds a greeting, body and closing by fixed rules alone, with no state beyond two constant word
 * lists. generate cuts the body out of the spoken command with extractAndCleanBody, while
 * deterministicFallbackMessage takes its body as given and adds the sender's name; both open with
 * greeting. The order inside the cut matters: the recipient goes first, then edge punctuation,
 * then a leading conjunction, and the capital and full stop come last.
 */
#include "commands/compose/MessageTemplates.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QStringList>

namespace ploxen::MessageTemplates {

namespace {

// Lower case, and matched against the whole recipient: "Mama" is found, "meine Mama" is not.
const QStringList kFamilyWords{QStringLiteral("oma"),     QStringLiteral("opa"),       QStringLiteral("mama"),   QStringLiteral("papa"),
                               QStringLiteral("mutti"),   QStringLiteral("vati"),      QStringLiteral("mutter"), QStringLiteral("vater"),
                               QStringLiteral("schwester"), QStringLiteral("bruder"),  QStringLiteral("tante"),  QStringLiteral("onkel"),
                               QStringLiteral("cousin"),  QStringLiteral("cousine")};

// German pronouns that open a "dass" clause; "das" before one of them is the conjunction
// misspelt, before anything else it is the article and stays ("Das Meeting fällt aus.").
const QStringList kClauseSubjects{QStringLiteral("ich"), QStringLiteral("du"),  QStringLiteral("er"),   QStringLiteral("sie"),
                                  QStringLiteral("es"),  QStringLiteral("wir"), QStringLiteral("ihr"),  QStringLiteral("man"),
                                  QStringLiteral("mein"), QStringLiteral("meine"), QStringLiteral("unser"), QStringLiteral("unsere")};

// Line breaks are excluded although they are spaces, so trimming stops at one.
bool isEdgeCharacter(QChar c)
{
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
        return false;
    return c.isPunct() || c.isSpace();
}

// Splitting at single spaces leaves empty pieces for double ones; they are skipped but joined
// back, so the spacing stays. "my LANDLORD" becomes "My Landlord".
QString capitalizedWords(const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace

QString greeting(const std::optional<QString>& recipient)
{
    const QString trimmed = recipient ? TextTools::trimmed(*recipient) : QString();
    if (trimmed.isEmpty())
        return QStringLiteral("Hi,");
    const QString name = capitalizedWords(trimmed);
    if (kFamilyWords.contains(trimmed.toLower()))
        return QStringLiteral("Dear ") + name + QLatin1Char(',');
    return QStringLiteral("Hi ") + name + QLatin1Char(',');
}

QString extractAndCleanBody(const QString& text, const std::optional<QString>& recipient)
{
    QString body = text;
    if (recipient) {
        static const QString quotes = QStringLiteral("[\"\u201E\u201C\u201D']");
        const Regex cut(QStringLiteral("(?is)^.*?\\b(an|to)\\b\\s+") + quotes + QStringLiteral("?\\s*")
                        + Regex::escapedPattern(recipient->toLower()) + QStringLiteral("\\s*") + quotes + QStringLiteral("?\\s*,?\\s*"));
        // The match runs on lowered text but its end offset cuts the original. Some letters change
        // length when lowered ("İ" becomes two units), so the cut is made only when both sizes
        // agree; otherwise the whole text goes on.
        const QString lowered = text.toLower();
        if (cut.isValid() && lowered.size() == text.size()) {
            if (const std::optional<RegexMatch> match = cut.firstMatch(lowered))
                body = TextTools::trimmed(text.mid(match->end()));
        }
    } else if (const qsizetype comma = text.indexOf(QLatin1Char(',')); comma >= 0) {
        body = TextTools::trimmed(text.mid(comma + 1));
    }
    qsizetype from = 0;
    qsizetype to = body.size();
    while (from < to && isEdgeCharacter(body[from]))
        ++from;
    while (to > from && isEdgeCharacter(body[to - 1]))
        --to;
    body = body.mid(from, to - from);
    const QString lowered = body.toLower();
    // With "schreib an Mama, dass ich später komme" the cut leaves "dass ich später komme";
    // dropping five characters gives "ich später komme", and the end result is "Ich später komme."
    if (lowered.startsWith(QLatin1String("dass "))) {
        body = body.mid(5);
    } else if (lowered.startsWith(QLatin1String("das "))) {
        const QString next = lowered.mid(4).section(QLatin1Char(' '), 0, 0);
        if (kClauseSubjects.contains(next))
            body = body.mid(4);
    }
    if (!body.isEmpty())
        body[0] = body[0].toUpper();
    // An empty body stays empty instead of becoming a lone full stop.
    if (!body.isEmpty() && !body.endsWith(QLatin1Char('.')) && !body.endsWith(QLatin1Char('!')) && !body.endsWith(QLatin1Char('?')))
        body += QLatin1Char('.');
    return body;
}

QString generate(const QString& text, const std::optional<QString>& recipient)
{
    return greeting(recipient) + QStringLiteral("\n\n") + extractAndCleanBody(text, recipient) + QStringLiteral("\n\nBest regards");
}

QString deterministicFallbackMessage(const std::optional<QString>& recipient, const QString& body,
                                     const std::optional<QString>& senderDisplayName)
{
    // A blank name counts as no name, so no dangling comma follows the closing.
    const QString sender = senderDisplayName ? TextTools::trimmed(*senderDisplayName) : QString();
    const QString closing = sender.isEmpty() ? QStringLiteral("Best regards") : QStringLiteral("Best regards,\n") + sender;
    return greeting(recipient) + QStringLiteral("\n\n") + body + QStringLiteral("\n\n") + closing;
}

}  // namespace ploxen::MessageTemplates
