/*
 * Recognises a question or topic by string tests and fixed patterns and words the reply from
 * numbers it is given or works out. The two lifetime answers match a folded copy of the question
 * against phrase lists, choose German or English from the unfolded text, and take their figures
 * from LifetimeMetrics. The time answer reads the topic of an intent and finds the place through
 * resolveTimeZone. An empty optional means the question belongs to another answer, while a
 * returned text is final, even one that says a place or a division cannot be worked out. Nothing
 * is kept between calls but the compiled patterns.
 */
#include "assistant/AssistantUtilityAnswers.h"

#include "assistant/AssistantUtilityResponseBuilder.h"
#include "platform/Log.h"
#include "records/LifetimeMetrics.h"
#include "text/TextTools.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>

namespace ploxen::AssistantUtilityResponseBuilder {

namespace {

// Phrases compared with this text must be lower case, folded and free of punctuation, or they
// cannot match.
QString normalisedQuestion(const QString& text, bool keepQuestionMarks)
{
    static const QRegularExpression punctuation(QStringLiteral("[^\\p{L}\\p{N}\\s]"));
    static const QRegularExpression punctuationKeepingMarks(QStringLiteral("[^\\p{L}\\p{N}\\s\\?]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString out = TextTools::folded(text.toLower());
    out.replace(keepQuestionMarks ? punctuationKeepingMarks : punctuation, QStringLiteral(" "));
    // Runs after the punctuation step because that step leaves extra spaces: "words, so far" first
    // becomes "words  so far", and the phrase tests need single spaces.
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

// Substring test, not a word test: "save" also matches inside "saved". Phrases are read as UTF-8
// so that umlauts in the literals compare correctly.
bool containsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

// The added spaces let a marker such as " wie " match the first and last word too. Punctuation
// stays, so " diktiert " does not match "diktiert?" at the end of a question.
QString padded(const QString& text)
{
    return QLatin1Char(' ') + text.toLower() + QLatin1Char(' ');
}

}  // namespace

bool isLifetimeDictatedWordCountQuestion(const QString& text)
{
    const QString q = normalisedQuestion(text, false);
    return containsAny(q, {"diktiert", "diktate", "diktat", "gesprochen", "dictated", "dictate", "dictation", "spoken"})
        && containsAny(q, {"wie viele worter", "wie viele woerter", "wie viele worte", "wieviele worter", "wieviele woerter", "wieviele worte",
                           "wie viel worter", "wie viel woerter", "wie viel worte", "how many words", "word count", "wortanzahl",
                           "worter habe ich", "woerter habe ich", "words have i"})
        && !containsAny(q, {"heute", "today", "diese sitzung", "this session", "aktuelle sitzung", "current session"})
        && containsAny(q, {"bisher", "insgesamt", "so far", "until now", "up to now", "total", "habe ich", "have i"});
}

bool isLifetimeTimeSavedQuestion(const QString& text)
{
    // Question marks are kept here because the last test below relies on them.
    const QString q = normalisedQuestion(text, true);
    if (!containsAny(q, {"time", "zeit", "hour", "hours", "minute", "minutes", "minuten", "stunden"})
        || !containsAny(q, {"saved", "save", "gespart", "eingespart"})
        || containsAny(q, {"what time is", "wie spat ist", "wie spät ist", "current time in", "uhr ist es"}))
        return false;
    if (containsAny(q, {"how much", "how many", "do i have", "have i", "so far", "total", "wie viel", "wieviel", "habe ich", "bisher", "insgesamt"}))
        return true;
    // With no quantity or lifetime wording, a question mark decides: "time saved?" is a question,
    // "time saved" is not.
    return q.contains(QLatin1Char('?'));
}

// Counts how many different markers occur, each once however often it is repeated.
bool looksGermanInput(const QString& text)
{
    const QString p = padded(text);
    int markers = 0;
    for (const char* marker : {" wie ", " uhrzeit ", " aktuell ", " in ", " für ", " fuer ", " was ", " ist ", " nachrichten "})
        markers += p.contains(QString::fromUtf8(marker)) ? 1 : 0;
    // One marker is not enough, since " in " is also English: "current time in Lisbon" scores 1
    // and stays English, "wie ist das" scores 2 and is German.
    return markers >= 2;
}

std::optional<QString> deterministicDictatedWordCountReplyIfPossible(const QString& userInput, qint64 localTotalWords, qint64 syncedTotalWords,
                                                                     qint64 syncedCloudWords, qint64 sessionCount)
{
    if (!isLifetimeDictatedWordCountQuestion(userInput))
        return std::nullopt;
    // The question is already known to be about dictated words, so one telling phrase is enough
    // here. "Wie viele Wörter habe ich diktiert?" has a single general marker, " wie ", and is
    // recognised as German by " wie viele ".
    const bool german = looksGermanInput(userInput)
        || containsAny(padded(userInput), {" wie viele ", " wörter ", " woerter ", " worte ", " diktiert ", " bisher ", " insgesamt "});
    const LifetimeDictationMetrics m = LifetimeMetrics::lifetimeDictationMetrics(localTotalWords, syncedTotalWords, syncedCloudWords, sessionCount);
    Log::write(LogLevel::Info, QStringLiteral("[AssistantUtility] Lifetime dictated word count reply hit total=%1 sessions=%2 queryChars=%3")
                                   .arg(m.totalWords)
                                   .arg(m.sessionCount)
                                   .arg(userInput.size()));
    QString reply = german ? QStringLiteral("Du hast bisher %1 Wörter diktiert (%2 exakt). Das nutzt denselben Lifetime-Zähler wie deine Übersicht.")
                           : QStringLiteral("You have dictated %1 words so far (%2 exact). This uses the same lifetime counter as your Overview card.");
    // Both values go in with one call, so a percent sign in the first cannot be taken for the
    // second placeholder.
    reply = reply.arg(m.compactWords, m.exactWords);
    // With no local sessions the sentence is left out, and the total stands alone.
    if (m.sessionCount >= 1)
        reply += (german ? QStringLiteral(" Dein lokaler Verlauf zeigt aktuell %1 Sitzungen.") : QStringLiteral(" Your local history currently shows %1 sessions."))
                     .arg(m.sessionCount);
    return reply;
}

std::optional<QString> deterministicTimeSavedReplyIfPossible(const QString& userInput, qint64 localTotalWords, qint64 syncedTotalWords,
                                                             qint64 syncedCloudWords, const QList<HistoryEntry>& historyEntries)
{
    if (!isLifetimeTimeSavedQuestion(userInput))
        return std::nullopt;
    const bool german = looksGermanInput(userInput)
        || containsAny(padded(userInput), {" wie viel ", " wieviel ", " zeit ", " gespart ", " bisher ", " insgesamt "});
    const LifetimeTimeSavedMetrics m = LifetimeMetrics::lifetimeTimeSavedMetrics(localTotalWords, syncedTotalWords, syncedCloudWords, historyEntries);
    Log::write(LogLevel::Info, QStringLiteral("[AssistantUtility] Lifetime time-saved reply hit savedMinutes=%1 totalWords=%2 queryChars=%3")
                                   .arg(m.savedMinutes)
                                   .arg(m.totalWords)
                                   .arg(userInput.size()));
    // Without dictated words there is no saving to quote, so a fixed sentence replaces the
    // metric's texts. The log line above is written in this case too.
    if (m.totalWords <= 0)
        return german ? QStringLiteral("Du hast bisher keine messbare Zeit gespart (0m), weil noch kein diktiertes Wortvolumen vorliegt.")
                      : QStringLiteral("You currently have no measurable time saved yet (0m), because no dictated word volume is available.");
    return (german ? QStringLiteral("Du hast bisher etwa %1 gespart (%2 Minuten). Das nutzt dieselbe Lifetime-Metrik wie deine Übersicht.")
                   : QStringLiteral("You have saved about %1 so far (%2 minutes). This uses the same lifetime metric as your Overview card."))
        .arg(m.savedText, m.exactSavedMinutes);
}

// The fixed locale keeps the wording the same whatever the system language is. The date is moved
// to the zone before its time of day is taken; 15:07 there gives "3:07 PM".
QString formattedTime(const QDateTime& date, const QTimeZone& zone)
{
    return QLocale(QStringLiteral("en_US_POSIX")).toString(date.toTimeZone(zone).time(), QStringLiteral("h:mm AP"));
}

// The offset is asked for this date, so daylight saving is included. For -12600 seconds the
// division gives -3 hours, the remainder is -1800, and its absolute value gives 30 minutes:
// "UTC-03:30".
QString utcOffsetLabel(const QDateTime& date, const QTimeZone& zone)
{
    const int seconds = zone.offsetFromUtc(date);
    const int hours = seconds / 3600;
    const int minutes = std::abs(seconds % 3600) / 60;
    // The sign comes from the seconds, not the hours: an offset of -1800 has 0 hours and would
    // otherwise lose its minus.
    return QStringLiteral("UTC%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(hours), 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

// A topic in neither of the two forms gives nothing. Once "current time in " has matched there is
// a reply in every case, so an unknown place ends in a request for a clearer one and the caller
// does not try another service.
std::optional<QString> deterministicTimeReplyIfPossible(const QString& intentTopic, const QDateTime& now)
{
    const QString topic = intentTopic.toLower().trimmed();
    const auto local = [&now] {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        return QStringLiteral("Your local time is %1 (%2).").arg(formattedTime(now, zone), utcOffsetLabel(now, zone));
    };
    if (topic == QLatin1String("current local time"))
        return local();
    const QString prefix = QStringLiteral("current time in ");
    if (!topic.startsWith(prefix))
        return std::nullopt;
    const QString place = QString(topic).remove(prefix).trimmed();
    if (place.isEmpty())
        return local();
    if (const std::optional<ResolvedTimeZone> resolved = resolveTimeZone(place))
        return QStringLiteral("In %1 it is currently %2 (%3).")
            .arg(resolved->displayName, formattedTime(now, resolved->timeZone), utcOffsetLabel(now, resolved->timeZone));
    // The topic was lower-cased above, so the place gets its capitals back before it is shown.
    return QStringLiteral("I couldn't map \"%1\" to one clear time zone yet. Try a city or a time zone like Shanghai or Europe/Berlin.")
        .arg(prettifyLocationName(place));
}

QString cleanHeadline(const QString& headline)
{
    // Cuts from the first spaced bar to the end, so "A | B | C" becomes "A".
    static const QRegularExpression site(QStringLiteral("\\s+\\|\\s+.+$"));
    // Takes just the last spaced dash and at most 40 characters after it: "A - B - C" becomes "A -
    // B". A longer tail is kept as part of the headline, and a hyphen without spaces, as in
    // "Wi-Fi", is not touched.
    static const QRegularExpression source(QStringLiteral("\\s+-\\s+[^-]{1,40}$"));
    QString out = headline;
    out.remove(site);
    // Follows the site removal so that the 40 characters are measured on the source name alone,
    // without a site behind it.
    out.remove(source);
    return out.trimmed();
}

QString buildNewsDigest(const QString& intentTopic, const QList<std::pair<QString, QString>>& results)
{
    const bool headlines = intentTopic.toLower() == QLatin1String("top stories");
    QStringList lines{headlines ? QStringLiteral("Latest headlines:") : QStringLiteral("Latest news on %1:").arg(intentTopic)};
    int k = 0;
    // A shorter list is used as it is, and an empty one leaves the heading line alone.
    for (const auto& [title, venue] : results.mid(0, headlines ? 4 : 3)) {
        QString line = QStringLiteral("%1. %2").arg(++k).arg(cleanHeadline(title));
        if (!venue.trimmed().isEmpty())
            line += QStringLiteral(" — ") + venue.trimmed();
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// A number as written: a comma before exactly three digits groups thousands, any other comma or
// full stop is the decimal mark.
std::optional<double> writtenNumber(QString text)
{
    // "1,000" fits this pattern and becomes 1000; "1,5" does not, so its comma becomes a full stop
    // and the value is 1.5.
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+$"));
    if (grouped.match(text).hasMatch())
        text.remove(QLatin1Char(','));
    else
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // This conversion reads the C notation whatever the user's locale is, hence the full stop set
    // above.
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

std::optional<QString> deterministicArithmeticReplyIfPossible(const QString& input)
{
    const QString text = input.trimmed();
    if (text.size() > 120)
        return std::nullopt;
    // The double negation means any letter other than x or X. "12 x 3" therefore counts as a bare
    // sum, while a text with other letters must also contain a phrase such as "what is" or
    // "rechne".
    static const QRegularExpression otherLetter(QStringLiteral("[^\\P{L}xX]"));
    if (otherLetter.match(text).hasMatch()
        && !containsAny(text.toLower(), {"wieviel ist", "wie viel ist", "what is", "calculate", "rechne"}))
        return std::nullopt;
    // A number is taken whole (its digit groups included), and an operand that runs on into a
    // date or a time (2024-01-15, 10:30) makes no sum.
    static const QRegularExpression operation(QStringLiteral(
        "(?<![\\d.,:/-])(-?\\d+(?:,\\d{3})*(?:[.,]\\d+)?)\\s*([+\\-*/x×])\\s*(-?\\d+(?:,\\d{3})*(?:[.,]\\d+)?)(?![\\d]|[.,:/-]\\d)"));
    // Searches inside the text, so the words around the sum do not matter. "what is 7 - -2" gives
    // the captures "7", "-" and "-2", and the result is 9.
    const QRegularExpressionMatch match = operation.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> left = writtenNumber(match.captured(1));
    const std::optional<double> right = writtenNumber(match.captured(3));
    if (!left || !right)
        return std::nullopt;
    const QString op = match.captured(2);
    double result = 0;
    if (op == QLatin1String("+")) {
        result = *left + *right;
    } else if (op == QLatin1String("-")) {
        result = *left - *right;
    } else if (op == QLatin1String("/")) {
        // A divisor this close to zero is treated as zero, so the reply is a sentence and not an
        // infinite number.
        if (std::abs(*right) <= 2.220446049250313e-16)
            return QStringLiteral("Division by zero is not possible.");
        result = *left / *right;
    } else {
        // The pattern lets no other operators through, so what is left is "*", "x" or "×".
        result = *left * *right;
    }
    // Six decimals in the user's locale, then shortened: with a full stop as the mark, 10 / 4
    // gives "2.500000" and ends as "2.5", and 1 / 3 stays "0.333333".
    QString number = QLocale().toString(result, 'f', 6);
    const QChar decimal = QLocale().decimalPoint().at(0);
    // Zeros are cut only behind a decimal mark; without this test a whole number such as 100 would
    // lose its own zeros.
    if (number.contains(decimal)) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        // A whole result has lost all its decimals by now, so "12." still has to drop the mark.
        if (number.endsWith(decimal))
            number.chop(1);
    }
    if (number.isEmpty())
        number = QString::number(result, 'g', 15);
    return QStringLiteral("Result: ") + number;
}

// Rounds to whole hours before splitting into days, so 1425 minutes (23.75 hours) becomes "~1d"
// and not "~24h". 1800 minutes are 30 hours, "~1d 6h".
QString coarseHourDayDurationLabel(qint64 minutes)
{
    // Zero and negative durations count as one minute, which ends as "~1h", the smallest label.
    const qint64 m = minutes < 2 ? 1 : minutes;
    const qint64 hours = qint64(std::llround(double(m) / 60.0));
    if (hours < 1)
        return QStringLiteral("~1h");
    if (hours < 24)
        return QStringLiteral("~%1h").arg(hours);
    if (hours % 24 == 0)
        return QStringLiteral("~%1d").arg(hours / 24);
    return QStringLiteral("~%1d %2h").arg(hours / 24).arg(hours % 24);
}

}  // namespace ploxen::AssistantUtilityResponseBuilder
