#include "meetings/MeetingTranscriptExportFormatter.h"

#include "records/MeetingSummaryDocument.h"
#include "platform/LocaleDateText.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ploxen::MeetingTranscriptExportFormatter {

namespace {

struct Cue {
    double start = 0;
    double end = 0;
    QString text;
};

QString labelled(const TranscriptSegment& segment, const QString& text)
{
    return segment.speakerLabel ? *segment.speakerLabel + QStringLiteral(": ") + text : text;
}

// Line breaks kept, but no empty line: a blank line ends a SubRip cue.
QString cueText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() == 1)
        return text;
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

// The cues keep the recogniser's word times, but carry the segment's own text, the cleaned one
// the page shows: its words are dealt out over the timed groups in proportion to the groups'
// recognised words (one to one when the counts agree). A group left without a word gives no cue.
QList<Cue> wordCueBlocks(const TranscriptSegment& segment)
{
    QList<TranscriptionWordTiming> words;
    for (const TranscriptionWordTiming& word : segment.wordTimings) {
        if (!word.word.trimmed().isEmpty())
            words.append(word);
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const TranscriptionWordTiming& a, const TranscriptionWordTiming& b) { return a.startTime < b.startTime; });
    QList<QList<TranscriptionWordTiming>> groups;
    QList<TranscriptionWordTiming> group;
    for (const TranscriptionWordTiming& word : words) {
        if (!group.isEmpty() && (group.size() >= 8 || word.endTime - group.first().startTime > 4.0)) {
            groups.append(group);
            group.clear();
        }
        group.append(word);
    }
    if (!group.isEmpty())
        groups.append(group);

    const QStringList shown = segment.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const qsizetype timed = words.size();
    QList<Cue> cues;
    qsizetype before = 0;
    for (const QList<TranscriptionWordTiming>& g : groups) {
        const qsizetype from = timed > 0 ? (shown.size() * before + timed / 2) / timed : 0;
        before += g.size();
        const qsizetype to = timed > 0 ? (shown.size() * before + timed / 2) / timed : 0;
        if (to <= from)
            continue;
        Cue cue;
        cue.start = g.first().startTime + segment.relativeTime;
        cue.end = std::max(g.last().endTime + segment.relativeTime, cue.start + 0.3);
        cue.text = labelled(segment, shown.mid(from, to - from).join(QLatin1Char(' ')));
        cues.append(cue);
    }
    return cues;
}

// A time on the file's millisecond clock, as formatSRTTimestamp prints it.
qint64 cueMilliseconds(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? static_cast<qint64>(std::llround(seconds * 1000.0)) : 0;
}

// Players stack cues that are on screen together: the cues go in time order, cues that begin at
// the same moment are shown as one, and each ends by the time the next begins (estimated word ends
// and the minimum cue lengths reach past it).
QList<Cue> keptApart(QList<Cue> cues)
{
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return cueMilliseconds(a.start) < cueMilliseconds(b.start); });
    QList<Cue> apart;
    for (const Cue& cue : cues) {
        if (!apart.isEmpty() && cueMilliseconds(cue.start) == cueMilliseconds(apart.last().start)) {
            apart.last().end = std::max(apart.last().end, cue.end);
            apart.last().text += QLatin1Char('\n') + cue.text;
            continue;
        }
        apart.append(cue);
    }
    for (qsizetype i = 0; i + 1 < apart.size(); ++i) {
        if (cueMilliseconds(apart[i].end) > cueMilliseconds(apart[i + 1].start))
            apart[i].end = apart[i + 1].start;
    }
    return apart;
}

}  // namespace

QString shortClockText(double seconds)
{
    qint64 s = std::isfinite(seconds) ? static_cast<qint64>(std::trunc(seconds)) : 0;
    s = std::max<qint64>(s, 0);
    const qint64 hours = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    const qint64 rest = s % 60;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString formatSRTTimestamp(double seconds)
{
    const double t = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const qint64 ms = static_cast<qint64>(std::llround(t * 1000.0));
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms % 3600000) / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms % 60000) / 1000, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

namespace {

// The spoken words as text, not markup: a backslash before each character that opens inline
// markup (emphasis, code, links, HTML tags and entities, strikethrough, table cells).
QString withInlineMarkupEscaped(const QString& text)
{
    static const QString markup = QStringLiteral("\\`*_[]<>&~|");
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (markup.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

}  // namespace

QString markdown(const QList<TranscriptSegment>& segments, Date generatedAt, double duration)
{
    const QString generated = localeDateText(generatedAt, LocaleDateStyle::longDateShortTime)
                                  .value_or(QLocale().toString(generatedAt.toDateTime().toLocalTime(), QLocale::LongFormat));
    QStringList lines{QStringLiteral("# Meeting Transcript"), QString(), QStringLiteral("- Generated: ") + generated,
                      QStringLiteral("- Duration: ") + shortClockText(duration),
                      QStringLiteral("- Segments: %1").arg(segments.size()), QString()};
    for (const TranscriptSegment& segment : segments) {
        lines << QStringLiteral("## ") + shortClockText(segment.relativeTime) << QString();
        if (segment.speakerLabel)
            lines << QStringLiteral("**") + withInlineMarkupEscaped(*segment.speakerLabel) + QStringLiteral(":**") << QString();
        lines << MeetingMarkdown::escapedLineText(withInlineMarkupEscaped(segment.text)) << QString();
    }
    return lines.join(QLatin1Char('\n')).trimmed() + QLatin1Char('\n');
}

QString srt(const QList<TranscriptSegment>& segments, double duration)
{
    if (segments.isEmpty())
        return QString();
    QList<Cue> cues;
    for (const TranscriptSegment& segment : segments)
        cues.append(wordCueBlocks(segment));
    if (cues.isEmpty()) {
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const TranscriptSegment& segment = segments[i];
            Cue cue;
            cue.start = std::max(segment.relativeTime, 0.0);
            const double next = i + 1 < segments.size() ? segments[i + 1].relativeTime : duration;
            cue.end = std::max(next, cue.start + 0.75);
            cue.text = labelled(segment, segment.text);
            cues.append(cue);
        }
    }
    cues = keptApart(std::move(cues));
    QStringList blocks;
    for (qsizetype i = 0; i < cues.size(); ++i) {
        blocks.append(QString::number(i + 1) + QLatin1Char('\n') + formatSRTTimestamp(cues[i].start) + QStringLiteral(" --> ")
                      + formatSRTTimestamp(cues[i].end) + QLatin1Char('\n') + cueText(cues[i].text));
    }
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

}  // namespace ploxen::MeetingTranscriptExportFormatter
