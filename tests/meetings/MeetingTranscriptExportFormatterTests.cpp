/*
 * Compares the exports' whole output with literal strings: clock texts, the Markdown file, SubRip
 * cues and the JSON form of a segment. Most cases build segments through exportSegment, with
 * exportWords adding timed words where the cue times should come from words and not from the
 * segments' starts. Word times count from their segment's start, so a word at 0 in a segment at 10
 * s gives a cue at 00:00:10,000. The expected strings fix each blank line and millisecond, so a
 * change of format has to change them too.
 */
#include "meetings/MeetingTranscriptExportFormatter.h"

#include "support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace ploxen;
namespace Formatter = ploxen::MeetingTranscriptExportFormatter;

namespace {

// Given in UTC, and the expected Markdown heads show the same 10:00. Formatting it in the
// machine's local zone would fail wherever that zone differs from UTC.
const Date kExportGenerated = Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));

// Absolute time moves along with the relative one, so two segments keep the same distance on both
// scales. Without words the segment has no timings, which sends the SubRip tests down the path of
// one cue per segment.
TranscriptSegment exportSegment(const QString& text, double relative, QList<TranscriptionWordTiming> exportWords = {},
                          std::optional<QString> label = std::nullopt)
{
    return TranscriptSegment::make(text, relative, Date(790000000 + relative), 0, label, std::move(exportWords));
}

// Names the words w1, w2 and so on, unlike any text the segments carry. A cue that took its text
// from the timings instead of the segment would therefore show up in the comparison.
QList<TranscriptionWordTiming> exportWords(const QList<std::pair<double, double>>& spans)
{
    QList<TranscriptionWordTiming> out;
    for (qsizetype i = 0; i < spans.size(); ++i)
        out.append({QStringLiteral("w%1").arg(i + 1), spans[i].first, spans[i].second, std::nullopt, false});
    return out;
}

}  // namespace

TEST(MeetingTranscriptExportFormatter, ClockTexts)
{
    // Fractions are cut, not rounded: 3599.99 stays 59:59. The hour appears from 3600 s and may
    // pass two digits, as 360005 s is 100 hours and 5 seconds. Negative times count as zero.
    const std::pair<double, const char*> shortCases[] = {{0, "0:00"}, {65.4, "1:05"}, {3599.99, "59:59"}, {3600, "1:00:00"},
                                                         {3725.9, "1:02:05"}, {360005, "100:00:05"}, {-3, "0:00"}};
    for (const auto& [seconds, text] : shortCases)
        EXPECT_EQ(Formatter::shortClockText(seconds), QLatin1String(text)) << seconds;
    // Here the time is rounded to the nearest millisecond: 3725.0004 s drops its 0.4 ms, while
    // 0.0005 s goes up to 1 ms. Hours are padded to two digits but not limited to them.
    const std::pair<double, const char*> srtCases[] = {{0, "00:00:00,000"}, {61.5, "00:01:01,500"}, {3725.0004, "01:02:05,000"},
                                                       {0.0005, "00:00:00,001"}, {360000.25, "100:00:00,250"}, {-3, "00:00:00,000"}};
    for (const auto& [seconds, text] : srtCases)
        EXPECT_EQ(Formatter::formatSRTTimestamp(seconds), QLatin1String(text)) << seconds;
}

TEST(MeetingTranscriptExportFormatter, MarkdownIsTheHeadThenOneBlockPerSegment)
{
    // The head's date wording and AM mark follow the default locale, so it is fixed before the
    // literals below are compared.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The spaces after the spoken text go, and both 5.2 and 65.4 lose their fractions. A narrow
    // no-break space, U+202F, stands before AM; an ordinary space there would not match.
    EXPECT_EQ(Formatter::markdown({exportSegment(QStringLiteral("Hello team.  "), 5.2)}, kExportGenerated, 65.4),
              QStringLiteral("# Meeting Transcript\n\n- Generated: December 16, 2026 at 10:00\u202FAM\n- Duration: 1:05\n"
                             "- Segments: 1\n\n## 0:05\n\nHello team.\n"));
    // With no segments the head still comes out, and it ends after one newline with no blank line
    // behind it.
    EXPECT_EQ(Formatter::markdown({}, kExportGenerated, 0),
              QStringLiteral("# Meeting Transcript\n\n- Generated: December 16, 2026 at 10:00\u202FAM\n- Duration: 0:00\n- Segments: 0\n"));
    // A speaker line, and spoken text that would otherwise become a heading or a list.
    EXPECT_EQ(Formatter::markdown({exportSegment(QStringLiteral("# one\n- two"), 61, {}, QStringLiteral(" Ana \n"))}, kExportGenerated, 70)
                  .section(QStringLiteral("- Segments: 1\n\n"), 1),
              QStringLiteral("## 1:01\n\n**Ana:**\n\n\\# one\n\\- two\n"));
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later. The checks above are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    QLocale::setDefault(QLocale::c());
}

// The words said are text in the Markdown file, whatever markup or HTML they happen to spell.
TEST(MeetingTranscriptExportFormatter, TheWordsAreTextNotMarkup)
{
    // A backslash in the speech is doubled, but the ones added by escaping must not be escaped
    // again. A star that opens a line is both emphasis and a list mark, yet gets one backslash,
    // not two. Parentheses, full stops and commas stay bare.
    const struct {
        const char* said;
        const char* written;
    } cases[] = {
        {"the _x_ factor", "the \\_x\\_ factor"},
        {"a *very* good idea", "a \\*very\\* good idea"},
        {"run `make` first", "run \\`make\\` first"},
        {"close it with </b> now", "close it with \\</b\\> now"},
        {"see [a](b) there", "see \\[a\\](b) there"},
        {"fish & chips ~ cheap | good", "fish \\& chips \\~ cheap \\| good"},
        {"a back\\slash", "a back\\\\slash"},
        {"*starred line", "\\*starred line"},
        {"plain words, 3.5 km.", "plain words, 3.5 km."},
    };
    for (const auto& c : cases) {
        // The segment starts at 1 s, so its heading is 0:01. The check reads only what follows
        // that heading, which keeps the date and its locale out of the comparison.
        const QString file = Formatter::markdown({exportSegment(QString::fromUtf8(c.said), 1)}, kExportGenerated, 2);
        EXPECT_EQ(file.section(QStringLiteral("## 0:01\n\n"), 1), QString::fromUtf8(c.written) + QLatin1Char('\n')) << c.said;
    }
    // A speaker's name is text too.
    EXPECT_TRUE(Formatter::markdown({exportSegment(QStringLiteral("hi"), 1, {}, QStringLiteral("A*n*a"))}, kExportGenerated, 2)
                    .contains(QStringLiteral("**A\\*n\\*a:**")));
}

TEST(MeetingTranscriptExportFormatter, SubRipCuesFromWordsOrOnePerSegment)
{
    // Words start every 0.4 s and last 0.3 s. A cue holds eight: the eighth ends at 2.8 + 0.3 =
    // 3.1 s and the ninth starts at 3.2 s, which the segment's start of 10 s turns into 13,100 and
    // 13,200.
    QList<std::pair<double, double>> ten;
    for (int i = 0; i < 10; ++i)
        ten.append({0.4 * i, 0.4 * i + 0.3});
    // The cues keep the recogniser's word times and carry the segment's own (cleaned) text.
    EXPECT_EQ(Formatter::srt({exportSegment(QStringLiteral("One, two, three four five six seven eight nine ten."), 10, exportWords(ten))}, 99),
              QStringLiteral("1\n00:00:10,000 --> 00:00:13,100\nOne, two, three four five six seven eight\n\n2\n00:00:13,200 --> 00:00:13,900\nnine ten.\n"));
    // The third word would stretch the cue to 4.2 s; a lone instant word lasts 0.3 s.
    EXPECT_EQ(Formatter::srt({exportSegment(QStringLiteral("Yes. Right. Okay then."), 0, exportWords({{0, 1}, {1.5, 2.5}, {3.8, 4.2}, {9, 9}}),
                                            QStringLiteral("Kim"))}, 9),
              QStringLiteral("1\n00:00:00,000 --> 00:00:02,500\nKim: Yes. Right.\n\n2\n00:00:03,800 --> 00:00:04,200\nKim: Okay\n\n"
                             "3\n00:00:09,000 --> 00:00:09,300\nKim: then.\n"));
    // The clean-up dropped fillers: its fewer words are dealt out over the timed groups; a group
    // left without a word gives no cue.
    QList<std::pair<double, double>> twelve;
    // Twelve timed words make groups of eight and four. The cleaned text has four words; two
    // thirds of them is 2.67, and the first group gets three, leaving "Friday." for the second.
    for (int i = 0; i < 12; ++i)
        twelve.append({0.4 * i, 0.4 * i + 0.3});
    EXPECT_EQ(Formatter::srt({exportSegment(QStringLiteral("We ship on Friday."), 0, exportWords(twelve))}, 9),
              QStringLiteral("1\n00:00:00,000 --> 00:00:03,100\nWe ship on\n\n2\n00:00:03,200 --> 00:00:04,700\nFriday.\n"));
    // The single word goes to the first group, so the second one, from 3.2 to 4.7 s, disappears.
    EXPECT_EQ(Formatter::srt({exportSegment(QStringLiteral("Fine."), 0, exportWords(twelve))}, 9),
              QStringLiteral("1\n00:00:00,000 --> 00:00:03,100\nFine.\n"));
    // Without word times a cue lasts until the next segment starts. The last would end with the
    // meeting at 2.8 s, only 0.3 s long, so it is stretched to 0.75 s and ends at 3.25 s, past the
    // meeting's end.
    EXPECT_EQ(Formatter::srt({exportSegment(QStringLiteral("A"), 0), exportSegment(QStringLiteral("B"), 2.5)}, 2.8),
              QStringLiteral("1\n00:00:00,000 --> 00:00:02,500\nA\n\n2\n00:00:02,500 --> 00:00:03,250\nB\n"));
    EXPECT_EQ(Formatter::srt({}, 10), QString());
    // A blank line inside a cue would end it early: the lines stay, the empty ones go.
    EXPECT_EQ(Formatter::srt({exportSegment(QStringLiteral("first\r\n\n  \nsecond"), 0)}, 1),
              QStringLiteral("1\n00:00:00,000 --> 00:00:01,000\nfirst\nsecond\n"));
}

// Estimated word ends and the least lengths of a cue reach past the next cue's start; a player
// shows such cues stacked. Each cue ends when the next begins, and cues that begin together are one.
TEST(MeetingTranscriptExportFormatter, SubRipCuesNeverOverlap)
{
    // In the first case the eight-word group would last until 1.2 s but is cut at 0.8 s, where the
    // ninth word starts. In the second, "Yes." has no length and would be given 0.3 s, but the
    // next cue starts at 0.1 s. "Go" alone lasts 4.1 s, over the 4 s limit, and still gets its cue
    // because a single word cannot be divided.
    const struct {
        const char* name;
        QList<TranscriptSegment> segments;
        double duration;
        const char* srt;
    } cases[] = {
        {"groups within a segment", {exportSegment(QStringLiteral("a b c d e f g h i"), 0, exportWords({{0, 0.9}, {0.1, 1}, {0.2, 1}, {0.3, 1}, {0.4, 1}, {0.5, 1}, {0.6, 1}, {0.7, 1.2}, {0.8, 1.5}}))}, 2,
         "1\n00:00:00,000 --> 00:00:00,800\na b c d e f g h\n\n2\n00:00:00,800 --> 00:00:01,500\ni\n"},
        {"a short word's least length", {exportSegment(QStringLiteral("Yes. Go on and then"), 0, exportWords({{0, 0}, {0.1, 4.2}, {4.1, 4.3}, {4.2, 4.4}, {4.25, 4.5}}))}, 5,
         "1\n00:00:00,000 --> 00:00:00,100\nYes.\n\n2\n00:00:00,100 --> 00:00:04,100\nGo\n\n3\n00:00:04,100 --> 00:00:04,500\non and then\n"},
        {"into the next segment", {exportSegment(QStringLiteral("first part"), 10, exportWords({{0, 1}, {1, 3.5}})),
                                   exportSegment(QStringLiteral("second part"), 12, exportWords({{0, 0.5}, {0.5, 1}}))}, 14,
         "1\n00:00:10,000 --> 00:00:12,000\nfirst part\n\n2\n00:00:12,000 --> 00:00:13,000\nsecond part\n"},
        {"begun together", {exportSegment(QStringLiteral("late one"), 30, exportWords({{0, 0.2}, {0.2, 0.3}})),
                            exportSegment(QStringLiteral("late two"), 30, exportWords({{0, 0.25}, {0.25, 0.5}})),
                            exportSegment(QStringLiteral("next"), 30.4, exportWords({{0, 0.2}}))}, 31,
         "1\n00:00:30,000 --> 00:00:30,400\nlate one\nlate two\n\n2\n00:00:30,400 --> 00:00:30,700\nnext\n"},
        {"out of time order", {exportSegment(QStringLiteral("later"), 5, exportWords({{0, 1}})), exportSegment(QStringLiteral("earlier"), 4, exportWords({{0, 2}}))}, 6,
         "1\n00:00:04,000 --> 00:00:05,000\nearlier\n\n2\n00:00:05,000 --> 00:00:06,000\nlater\n"},
        {"segment cues of their least length", {exportSegment(QStringLiteral("A"), 0), exportSegment(QStringLiteral("B"), 0.2), exportSegment(QStringLiteral("C"), 2)}, 2.3,
         "1\n00:00:00,000 --> 00:00:00,200\nA\n\n2\n00:00:00,200 --> 00:00:02,000\nB\n\n3\n00:00:02,000 --> 00:00:02,750\nC\n"},
    };
    // Segments may arrive out of time order, so cues have to be sorted before their ends are cut:
    // "earlier" would run from 4 to 6 s and stops at 5 s only once "later" is known to follow it.
    for (const auto& c : cases)
        EXPECT_EQ(Formatter::srt(c.segments, c.duration), QString::fromUtf8(c.srt)) << c.name;
}

TEST(TranscriptSegment, JsonRoundTripsAndReadsStrictly)
{
    // A label of blanks counts as no speaker.
    const TranscriptSegment made = TranscriptSegment::make(QStringLiteral(" text "), 1.5, Date(790000001.25), 3, QStringLiteral("   "),
                                                           {{QStringLiteral("w"), 0, 0.5, 0.9, true}});
    EXPECT_EQ(made.speakerLabel, std::nullopt);
    // The id does not follow from text, times or chunk index, which are the same in both segments.
    EXPECT_NE(made.id, TranscriptSegment::make(QStringLiteral(" text "), 1.5, Date(790000001.25), 3).id);
    const QJsonObject written = made.toJson();
    // A missing speaker is written by leaving the key out, not as an empty string.
    EXPECT_FALSE(written.contains(QStringLiteral("speakerLabel")));
    const auto read = TranscriptSegment::fromJson(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, made.id);
    EXPECT_EQ(read->text, made.text);
    EXPECT_EQ(read->absoluteTime, made.absoluteTime);
    EXPECT_EQ(read->wordTimings, made.wordTimings);

    // Each round removes one key from a fresh copy. Unlike the speaker label these are required: a
    // missing id is refused and not replaced by a new one.
    for (const char* key : {"wordTimings", "chunkIndex", "id"}) {
        QJsonObject broken = written;
        broken.remove(QLatin1String(key));
        EXPECT_FALSE(TranscriptSegment::fromJson(broken)) << key;
    }
    // A chunk index with a fraction is refused instead of being cut to 1.
    QJsonObject fractional = written;
    fractional.insert(QStringLiteral("chunkIndex"), 1.5);
    EXPECT_FALSE(TranscriptSegment::fromJson(fractional));
    // Reading keeps an empty label as it stands, whereas make turns a blank one into none. An
    // absent optional would not equal the empty string, so the check tells the two apart.
    QJsonObject emptyLabel = written;
    emptyLabel.insert(QStringLiteral("speakerLabel"), QString());
    EXPECT_EQ(TranscriptSegment::fromJson(emptyLabel)->speakerLabel, QString());
}
