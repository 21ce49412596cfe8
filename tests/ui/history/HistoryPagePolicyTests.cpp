// The history page's decisions over values: tabs by prefix, search, day titles, the copy's
// normalisation, the trace line, meeting durations and cards.

#include "ui/history/HistoryPagePolicy.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <limits>

using namespace ploxen;

namespace {

HistoryEntry entryWithText(const QString& text, std::optional<QString> raw = std::nullopt)
{
    return HistoryEntry::make({.text = text, .rawText = std::move(raw)});
}

TEST(HistoryPagePolicy, AnEntrysTabFollowsThePrefixOfItsTextInAnyCase)
{
    const struct {
        const char* text;
        HistoryTab tab;
        bool note;
    } cases[] = {
        {"Translation: hola", HistoryTab::translations, false},
        {"TRANSLATION: hola", HistoryTab::translations, false},
        {"note: buy milk", HistoryTab::notes, true},
        {"Note: buy milk", HistoryTab::notes, true},
        {"Notiz: Brot kaufen", HistoryTab::notes, true},
        {" note: a blank first", HistoryTab::dictations, false},
        {"a later note: in the text", HistoryTab::dictations, false},
        {"Hello world", HistoryTab::dictations, false},
    };
    for (const auto& c : cases) {
        const HistoryEntry e = entryWithText(QString::fromUtf8(c.text));
        EXPECT_EQ(HistoryPagePolicy::tabOf(e), c.tab) << c.text;
        EXPECT_EQ(HistoryPagePolicy::isNote(e), c.note) << c.text;
    }
}

TEST(HistoryPagePolicy, SearchIgnoresCaseAndCompositionButNotDiacritics)
{
    const QString composed = QStringLiteral("Caf\u00E9 au lait");
    const QString decomposed = QStringLiteral("Cafe\u0301 au lait");
    const struct {
        QString text;
        std::optional<QString> raw;
        QString search;
        bool found;
    } cases[] = {
        {composed, std::nullopt, QStringLiteral("CAF\u00C9"), true},
        {decomposed, std::nullopt, QStringLiteral("caf\u00E9"), true},
        {composed, std::nullopt, QStringLiteral("cafe"), false},
        {QStringLiteral("Polished text"), QStringLiteral("uh the raw words"), QStringLiteral("raw"), true},
        {QStringLiteral("nospace"), std::nullopt, QStringLiteral(" "), false},
        {QStringLiteral("two words"), std::nullopt, QStringLiteral(" "), true},
        {QStringLiteral("anything"), std::nullopt, QString(), true},
        {QStringLiteral("日本語の文章"), std::nullopt, QStringLiteral("文章"), true},
        {QStringLiteral("Gruß 🙏"), std::nullopt, QStringLiteral("🙏"), true},
    };
    for (const auto& c : cases) {
        const auto raw = c.raw ? std::optional<QString>(HistoryPagePolicy::searchForm(*c.raw)) : std::nullopt;
        EXPECT_EQ(HistoryPagePolicy::matches(HistoryPagePolicy::searchForm(c.text), raw, HistoryPagePolicy::searchForm(c.search)), c.found)
            << c.text.toStdString() << " / " << c.search.toStdString();
    }
}

TEST(HistoryPagePolicy, DayTitles)
{
    const QDate today(2026, 3, 14);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(HistoryPagePolicy::dayTitle(today, today, english), QStringLiteral("Today"));
    EXPECT_EQ(HistoryPagePolicy::dayTitle(today.addDays(-1), today, english), QStringLiteral("Yesterday"));
    EXPECT_EQ(HistoryPagePolicy::dayTitle(QDate(2025, 3, 14), today, english), QStringLiteral("March 14, 2025"));
    EXPECT_EQ(HistoryPagePolicy::dayTitle(today.addDays(1), today, english), QStringLiteral("March 15, 2026"));
    EXPECT_EQ(HistoryPagePolicy::dayTitle(QDate(2026, 1, 5), today, QLocale(QLocale::German)), QStringLiteral("Januar 5, 2026"));
}

TEST(HistoryPagePolicy, ACopyHasSingleSpacesAndNoBlankEnds)
{
    const struct {
        const char* text;
        const char* copied;
    } cases[] = {
        {"one\ntwo  three ", "one two three"},
        {"a   b", "a  b"},
        {"a    b", "a  b"},
        {"\t tabs and spaces\t", "tabs and spaces"},
        {"line\n\nbreaks", "line breaks"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryPagePolicy::normalizedForCopy(QString::fromUtf8(c.text)), QString::fromUtf8(c.copied)) << c.text;
}

TEST(HistoryPagePolicy, TheTraceLineNamesWhatTranscribedAndWhatWroteTheText)
{
    HistoryEntry plain = entryWithText(QStringLiteral("x"));
    EXPECT_EQ(HistoryPagePolicy::traceLine(plain), QString());

    // Without a trace: the route and the backend.
    const DictationProcessingRecord bare = DictationProcessingRecord::make({.route = DictationProcessingRoute::other, .backend = QStringLiteral("local")});
    EXPECT_EQ(HistoryPagePolicy::traceLine(HistoryEntry::make({.text = QStringLiteral("x"), .processingRecord = bare})),
              QStringLiteral("Trace: other \u00B7 local"));

    DictationProcessingTrace heard;
    heard.transcriptionProvider = QStringLiteral("groq");
    heard.transcriptionModelID = QStringLiteral("whisper-large-v3-turbo");
    const auto record = DictationProcessingRecord::make({.route = DictationProcessingRoute::utilityIntent, .backend = QStringLiteral("cloud"),
                                                         .trace = heard});
    // A trace that does not say what wrote the text says only what transcribed it.
    EXPECT_EQ(HistoryPagePolicy::traceLine(HistoryEntry::make({.text = QStringLiteral("x"), .processingRecord = record})),
              QStringLiteral("Trace: utility_intent \u00B7 speech: whisper-large-v3-turbo (cloud)"));
    const QString head = QStringLiteral("Trace: utility_intent \u00B7 speech: whisper-large-v3-turbo (cloud) \u00B7 text: ");
    const struct {
        const char* name;
        DictationProcessingRecord record;
        QString text;
    } cases[] = {
        {"fixed rules", record.recordingNoTextModel(), QStringLiteral("no language model")},
        {"a cloud model", record.recordingTextModel({QStringLiteral("llama-3.3-70b-versatile"), false}), QStringLiteral("llama-3.3-70b-versatile (cloud)")},
        {"the on-device model", record.recordingTextModel({QStringLiteral("tuskel-trained/Kettrin"), true}),
         QStringLiteral("tuskel-trained/Kettrin (on device)")},
        {"the clock", record.recordingTextSource(DictationProcessingTrace::kAnsweredOnDevice), QStringLiteral("answered on this computer")},
        {"the weather", record.recordingTextSource(DictationProcessingTrace::kAnsweredByWebService), QStringLiteral("answered by a web service")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryPagePolicy::traceLine(HistoryEntry::make({.text = QStringLiteral("x"), .processingRecord = c.record})), head + c.text)
            << c.name;

    // Heard on this computer.
    DictationProcessingRecord local = record;
    local.backend = QStringLiteral("local");
    local.trace->transcriptionModelID = QStringLiteral("parakeet-tdt-0.6b-v3");
    EXPECT_TRUE(HistoryPagePolicy::traceLine(HistoryEntry::make({.text = QStringLiteral("x"), .processingRecord = local}))
                    .contains(QStringLiteral("speech: parakeet-tdt-0.6b-v3 (on device)")));
}

TEST(HistoryPagePolicy, MeetingDurationsAndTheirNonsenseValues)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {59, "0:59"},
        {3725.9, "62:05"},
        {0, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-12, "0:00"},
        {1e300, "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryPagePolicy::durationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(HistoryPagePolicy, AMeetingCardShowsTitleOverviewAndTwoKeyPoints)
{
    MeetingSession bare{.transcript = QStringLiteral("  the raw transcript \n")};
    HistoryPagePolicy::MeetingCard card = HistoryPagePolicy::meetingCard(bare);
    EXPECT_EQ(card.title, QStringLiteral("Meeting"));
    EXPECT_EQ(card.overview, QString());
    EXPECT_EQ(card.transcriptPreview, QStringLiteral("the raw transcript"));

    MeetingSession summarised{.summary = QStringLiteral("# Plan\nWe **ship** Friday. QA starts Monday! Docs later.")};
    card = HistoryPagePolicy::meetingCard(summarised);
    EXPECT_EQ(card.overview, QStringLiteral("Plan We ship Friday. QA starts Monday."));

    // A summary document with an empty overview: the transcript, not the summary text.
    MeetingSession empty{.transcript = QStringLiteral("spoken"), .summary = QStringLiteral("Ignored."),
                         .summaryDocument = MeetingSummaryDocument{.title = QString()}};
    card = HistoryPagePolicy::meetingCard(empty);
    EXPECT_EQ(card.title, QStringLiteral("Meeting"));
    EXPECT_EQ(card.transcriptPreview, QStringLiteral("spoken"));

    MeetingSession lines{.keyPoints = QStringLiteral("- First point\n\n\u2022 Second point\nThird point")};
    card = HistoryPagePolicy::meetingCard(lines);
    EXPECT_EQ(card.keyPoints, (QStringList{QStringLiteral("First point"), QStringLiteral("Second point")}));

    MeetingKeyPointsDocument document;
    for (const QStringList& heads : {QStringList{QStringLiteral("A"), QStringLiteral("B")}, QStringList{QStringLiteral("C")}}) {
        QList<MeetingBulletItem> items;
        for (const QString& head : heads)
            items.append(MeetingBulletItem::make({.headline = head, .detail = head.toLower()}));
        document.sections.append(MeetingBulletSection::make({.title = heads.first(), .items = items}));
    }
    MeetingSession structured{.keyPoints = QStringLiteral("ignored"), .keyPointsDocument = document};
    card = HistoryPagePolicy::meetingCard(structured);
    EXPECT_EQ(card.keyPoints, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(card.keyPointDetails, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // What the model wrote in Markdown shows as words: title, overview, key points and details.
    MeetingKeyPointsDocument marked;
    marked.sections = {MeetingBulletSection::make(
        {.title = QStringLiteral("t"),
         .items = {MeetingBulletItem::make({.headline = QStringLiteral("**Beta** ships"), .detail = QStringLiteral("see [notes](https://example.org)")}),
                   MeetingBulletItem::make({.headline = QStringLiteral("1. Hiring *frozen*")})}})};
    MeetingSession markdown{.summaryDocument = MeetingSummaryDocument{.title = QStringLiteral("**Launch** review"),
                                                                      .overview = QStringLiteral("## Summary\nWe ship *Friday*. Run `make`. Later.")},
                            .keyPointsDocument = marked};
    card = HistoryPagePolicy::meetingCard(markdown);
    EXPECT_EQ(card.title, QStringLiteral("Launch review"));
    EXPECT_EQ(card.overview, QStringLiteral("Summary We ship Friday. Run make."));
    EXPECT_EQ(card.keyPoints, (QStringList{QStringLiteral("Beta ships"), QStringLiteral("Hiring frozen")}));
    EXPECT_EQ(card.keyPointDetails, (QStringList{QStringLiteral("see notes"), QString()}));
    MeetingSession plainPoints{.keyPoints = QStringLiteral("* *First* point\n2. [Second](https://example.org) point")};
    EXPECT_EQ(HistoryPagePolicy::meetingCard(plainPoints).keyPoints, (QStringList{QStringLiteral("First point"), QStringLiteral("Second point")}));
}

}  // namespace
