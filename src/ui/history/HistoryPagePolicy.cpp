/*
 * Turns history entries and meeting sessions into what the history page shows: a tab, a search
 * hit, a day heading, copied text, status lines and a meeting card. The functions keep no state
 * and work from their arguments and one constant table of tabs. A text and the search for it must
 * both go through searchForm before matches compares them. Absent records give empty lines or
 * fallback words.
 */
#include "ui/history/HistoryPagePolicy.h"

#include "meetings/MeetingPreviewText.h"
#include "records/DeliveryResults.h"
#include "records/DictationProcessingRoute.h"
#include "text/MarkdownPlainText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace ploxen::HistoryPagePolicy {

namespace {

struct TabTitle {
    HistoryTab tab;
    const char* title;
};

// title() uses the enum value as an index here, so the rows must stay in the order HistoryTab
// declares its values.
constexpr TabTitle kTabs[] = {{HistoryTab::dictations, "Dictations"},
                              {HistoryTab::translations, "Translations"},
                              {HistoryTab::meetings, "Meetings"},
                              {HistoryTab::notes, "Notes"}};

bool startsFolded(const QString& text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

}  // namespace

QStringList tabTitles()
{
    QStringList out;
    for (const TabTitle& t : kTabs)
        out << QString::fromLatin1(t.title);
    return out;
}

QString title(HistoryTab tab)
{
    return QString::fromLatin1(kTabs[static_cast<int>(tab)].title);
}

std::optional<HistoryTab> tabFromTitle(const QString& text)
{
    for (const TabTitle& t : kTabs) {
        // The comparison is exact, so "notes" in lower case gives no tab.
        if (text == QLatin1StringView(t.title))
            return t.tab;
    }
    return std::nullopt;
}

// The prefix has to start at the first character: " note: milk", with a leading space, is listed
// under Dictations.
HistoryTab tabOf(const HistoryEntry& entry)
{
    if (startsFolded(entry.text, QLatin1StringView("translation:")))
        return HistoryTab::translations;
    if (isNote(entry))
        return HistoryTab::notes;
    return HistoryTab::dictations;
}

bool isNote(const HistoryEntry& entry)
{
    // "Notiz:" is a note as much as "Note:" is: the tab and the row's marker agree.
    return startsFolded(entry.text, QLatin1StringView("note:")) || startsFolded(entry.text, QLatin1StringView("notiz:"));
}

QString searchForm(const QString& text)
{
    // Composing first makes "E" plus a combining accent equal to the single letter "É". Folding
    // can split some letters into several code points, so the result is composed again.
    return text.normalized(QString::NormalizationForm_C).toCaseFolded().normalized(QString::NormalizationForm_C);
}

bool matches(const QString& textForm, const std::optional<QString>& rawForm, const QString& search)
{
    if (search.isEmpty())
        return true;
    // A hit in either text is enough; an entry without raw text is judged by its text alone.
    return textForm.contains(search) || (rawForm && rawForm->contains(search));
}

QString dayTitle(const QDate& day, const QDate& today, const QLocale& locale)
{
    // With today at March 1, 2025, February 28 reads "Yesterday" and February 27 gets the full
    // date. A day after today gets the full date too.
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return locale.toString(day, QStringLiteral("MMMM d, yyyy"));
}

QString normalizedForCopy(const QString& text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // One pass: each pair becomes one space, so three spaces become two.
    QString out;
    out.reserve(spaced.size());
    // "a\n\n\nb" has become "a", three spaces, "b" by now. The first two spaces are taken as a
    // pair and the third stands alone, which leaves two.
    for (qsizetype i = 0; i < spaced.size(); ++i) {
        if (spaced.at(i) == QLatin1Char(' ') && i + 1 < spaced.size() && spaced.at(i + 1) == QLatin1Char(' ')) {
            out += QLatin1Char(' ');
            // Skips the second space of the pair, so it cannot start another pair with the space
            // after it.
            ++i;
        } else {
            out += spaced.at(i);
        }
    }
    qsizetype start = 0;
    qsizetype end = out.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(out.at(start)))
        ++start;
    while (end > start && blank(out.at(end - 1)))
        --end;
    return out.mid(start, end - start);
}

QString traceLine(const HistoryEntry& entry)
{
    if (!entry.processingRecord)
        return {};
    const DictationProcessingRecord& record = *entry.processingRecord;
    const QString dot = QStringLiteral(" \u00B7 ");
    const QString head = QStringLiteral("Trace: ") + toString(record.route) + dot;
    if (!record.trace)
        return head + record.backend;
    const DictationProcessingTrace& trace = *record.trace;
    const auto where = [](bool onDevice) { return onDevice ? QStringLiteral(" (on device)") : QStringLiteral(" (cloud)"); };
    // Where the speech was heard comes from the record's backend; the trace supplies only the
    // model's name.
    const bool heardHere = record.backend == toString(DictationProcessingBackend::local);
    // A missing or empty model id falls back to the bare backend name, without a place after it.
    const QString speech = trace.transcriptionModelID && !trace.transcriptionModelID->isEmpty() ? *trace.transcriptionModelID + where(heardHere)
                                                                                                : record.backend;
    // Said only where the trace knows what wrote the text.
    QString text;
    // The first match wins, so model ids outrank textSource. With a local backend, speech model
    // "a" and cloud model "b", the line ends "speech: a (on device) · text: b (cloud)".
    if (trace.selectedLocalModelID)
        text = *trace.selectedLocalModelID + where(true);
    else if (trace.cloudModelID)
        text = *trace.cloudModelID + where(false);
    else if (trace.textSource == DictationProcessingTrace::kWrittenByRules)
        text = QStringLiteral("no language model");
    else if (trace.textSource == DictationProcessingTrace::kAnsweredOnDevice)
        text = QStringLiteral("answered on this computer");
    else if (trace.textSource == DictationProcessingTrace::kAnsweredByWebService)
        text = QStringLiteral("answered by a web service");
    const QString line = head + QStringLiteral("speech: ") + speech;
    return text.isEmpty() ? line : line + dot + QStringLiteral("text: ") + text;
}

QString deliveryLine(const HistoryEntry& entry)
{
    if (!entry.processingRecord || !entry.processingRecord->deliveryResult || entry.isFailurePlaceholder())
        return {};
    // There is no default case: a result not named here would also end at the plain "Nothing was
    // pasted."
    switch (*entry.processingRecord->deliveryResult) {
    case TextDeliveryResult::insertedIntoPloxen:
    case TextDeliveryResult::pastedVerified:
    case TextDeliveryResult::pastedUnverified:
        return {};
    case TextDeliveryResult::copiedForManualPaste:
        return QStringLiteral("Nothing was pasted; the text was copied.");
    case TextDeliveryResult::blocked:
    case TextDeliveryResult::failedRecoverably:
        break;
    }
    return QStringLiteral("Nothing was pasted.");
}

QString durationText(double seconds)
{
    // The upper bound keeps the conversion to qint64 in range; converting a double that does not
    // fit is undefined.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e12)
        return QStringLiteral("0:00");
    const qint64 whole = qint64(std::trunc(seconds));
    // 125.9 seconds gives 125 whole seconds and reads "2:05"; 3725 reads "62:05".
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

MeetingCard meetingCard(const MeetingSession& session)
{
    MeetingCard card;
    // The model's title, headlines and details show their words, not their Markdown marks.
    card.title = session.summaryDocument ? MarkdownPlainText::plainText(session.summaryDocument->title) : QString();
    if (card.title.isEmpty())
        card.title = QStringLiteral("Meeting");
    // A summary document, once present, is the only source of the overview: session.summary is not
    // consulted even if the document's overview is empty.
    const std::optional<QString> source = session.summaryDocument ? std::optional<QString>(session.summaryDocument->overview)
                                                                  : session.summary;
    card.overview = MeetingPreviewText::conciseParagraph(source).value_or(QString());
    if (card.overview.isEmpty())
        card.transcriptPreview = session.transcript.trimmed();

    // A key points document with no items leaves the card without key points; the plain text is
    // used only when there is no document.
    if (session.keyPointsDocument) {
        for (const MeetingBulletSection& section : session.keyPointsDocument->sections) {
            for (const MeetingBulletItem& item : section.items) {
                // This leaves only the current section. Later sections stop at their first item,
                // because the count is still two. Sections of one and three items give the first
                // headline of each.
                if (card.keyPoints.size() == 2)
                    break;
                card.keyPoints << MarkdownPlainText::plainText(item.headline);
                // A detail is added even when blank, so both lists keep the same length and an
                // index means the same point in each.
                card.keyPointDetails << MarkdownPlainText::plainText(item.detail.value_or(QString()));
            }
        }
    } else {
        const QString clean = MeetingPreviewText::sanitize(session.keyPoints);
        for (const QString& line : clean.split(QLatin1Char('\n'))) {
            const QString headline = line.trimmed();
            // Blank lines are passed over before the count is checked, so they do not use up one
            // of the two places.
            if (headline.isEmpty())
                continue;
            if (card.keyPoints.size() == 2)
                break;
            card.keyPoints << headline;
            card.keyPointDetails << QString();
        }
    }
    return card;
}

}  // namespace ploxen::HistoryPagePolicy
