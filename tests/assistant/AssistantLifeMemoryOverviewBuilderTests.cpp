/*
 * Pins what the overview builder produces, from its small helpers up to the complete checkpoint
 * text. A test fills a snapshot with dictations, notes, reminders and other records, then either
 * calls one helper or hands the snapshot to build() with a question, a fixed time and an age
 * formatter. The path runs from records to memory items, then through normalisation, topic labels
 * and clusters to a message and its source references. Ages are in minutes before one shared
 * constant, so expected strings and sort orders stay the same on any day the tests run.
 */
#include "assistant/AssistantLifeMemoryOverviewBuilder.h"

#include "agent/AgentVoiceControlPlanner.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace lifeMemoryOverviewTests {

using namespace AssistantLifeMemoryOverviewBuilder;
using Source = AssistantKnowledgeSourceType;

// Ages in the expected texts are measured from this instant. The system clock is not read, so "10m
// ago" stays exact.
const Date kNow(800000000.0);

// A negative argument gives a time after kNow: minutesAgo(-60) lies one hour ahead.
Date minutesAgo(double minutes)
{
    return Date(kNow.secondsSinceReferenceDate() - minutes * 60.0);
}

// Handed to build() as its age formatter, so the expected messages depend on no locale or system
// wording. The cast cuts towards zero: 119 seconds divide to 1.98 and read "1m ago".
QString relativeMinutes(Date when, Date now)
{
    return QString::number(qint64(now.secondsSince(when) / 60.0)) + QStringLiteral("m ago");
}

HistoryEntry dictation(const QString& text, double ago)
{
    return HistoryEntry::make({.text = text, .timestamp = minutesAgo(ago)});
}

// The category is set because it becomes the title of the note's source reference, which the
// checkpoint test expects to be "Work".
NoteEntry note(const QString& text, double ago)
{
    return NoteEntry::make({.createdAt = minutesAgo(ago), .text = text, .customCategoryName = QStringLiteral("Work")});
}

// The due time is one hour after kNow whatever the age, so tests vary just the text, the done flag
// and the creation time.
ReminderEntry reminder(const QString& text, bool done, double ago)
{
    ReminderEntry entry;
    entry.text = text;
    entry.isDone = done;
    entry.createdAt = minutesAgo(ago);
    entry.dueAt = minutesAgo(-60);
    return entry;
}

// Builds an item directly, without going through memoryItems(). The title is the same one letter
// each time, so differences between labels come from the body. The reference begins with "note:"
// for other source types too, and its fresh id keeps two items with equal bodies apart.
MemoryItem item(Source type, const QString& body, double ago)
{
    return {type, QStringLiteral("t"), body, minutesAgo(ago), QStringLiteral("note:") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
}

// Source references carry ids in upper case without braces, while QUuid::toString() writes lower
// case.
QString upper(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

TEST(AssistantLifeMemoryOverviewBuilder, ItemsTakeEachSourcesFrontUpToItsCapAndSkipWhatCountsForNothing)
{
    AssistantLifeMemoryOverviewSnapshot s;
    // The order of capping and filtering shows in the numbers. Of 300 dictations 289 are usable,
    // so filtering first would fill the cap and give 240. Looking at the first 240 and then
    // dropping 10 failures and 1 blank gives 229.
    for (int i = 0; i < 300; ++i)
        s.dictations << dictation(i < 10 ? HistoryEntry::failurePlaceholderText(QStringLiteral("no audio")) : QStringLiteral("words %1").arg(i), i);
    s.dictations[20] = dictation(QStringLiteral("   "), 20);
    EXPECT_EQ(memoryItems(s, Source::dictation).size(), 229);  // 240 looked at, 10 failed, 1 blank

    AssistantLifeMemoryOverviewSnapshot one;
    one.reminders << reminder(QStringLiteral("Buy milk"), true, 1) << reminder(QStringLiteral("Buy milk"), false, 2);
    MeetingSession withSummary{.transcript = QStringLiteral("the transcript")};
    // A summary that is present but blank is still taken as the body, so the expected list holds
    // two spaces. The null summary of the second meeting is what makes the body fall back to the
    // transcript.
    withSummary.summary = QStringLiteral("  ");
    MeetingSession withoutSummary{.transcript = QStringLiteral("the transcript")};
    withoutSummary.summary = QString();
    one.meetings << withSummary << withoutSummary;
    WorkTimerSession session;
    session.taskName = QStringLiteral("Draft");
    session.projectName = QStringLiteral("Core");
    session.categoryName = QStringLiteral("Deep work");
    // One second short of an hour: 3599 / 60 is 59.98, and the body shows the whole minutes,
    // "59m".
    session.elapsedSeconds = 3599;
    one.workTimers << session;
    one.research << AssistantKnowledgeRetrieval::ResearchAnswer{QUuid::createUuid(), QStringLiteral("Why?"), QStringLiteral("Because."), kNow};
    // This event yields no item, so its body "x" is absent from the expected list, while the saved
    // note's event comes through.
    AssistantMemoryEvent checkIn{.source = QStringLiteral("assistant_heartbeat"), .title = QStringLiteral("Heartbeat"), .body = QStringLiteral("x")};
    AssistantMemoryEvent saved{.source = QStringLiteral("note_saved"), .title = QStringLiteral("Note saved"), .body = QStringLiteral("Groceries")};
    one.events << checkIn << saved;

    const QList<MemoryItem> all = memoryItems(one, std::nullopt);
    QStringList bodies;
    for (const MemoryItem& i : all)
        bodies << i.body;
    // Items come grouped by source: reminders, meetings, work timers, research, then events. The
    // indexes used below rest on that order, with the work timer at 4 and the event last.
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("Buy milk (done)"), QStringLiteral("Buy milk (open)"), QStringLiteral("  "),
                                   QStringLiteral("the transcript"), QStringLiteral("Draft - Core - 59m"), QStringLiteral("Why? - Because."),
                                   QStringLiteral("Groceries")}));
    // The timer's category serves as its title, while task, project and duration are joined into
    // the body.
    EXPECT_EQ(all[4].title, QStringLiteral("Deep work"));
    EXPECT_EQ(all[4].sourceRef, QStringLiteral("worktimer:") + upper(session.id));
    EXPECT_EQ(all.last().sourceRef, QStringLiteral("event:") + upper(saved.id));
    // Events only come with every source.
    EXPECT_EQ(memoryItems(one, Source::reminder).size(), 2);
    EXPECT_TRUE(memoryItems(one, Source::connector).isEmpty());
    EXPECT_TRUE(memoryItems(one, Source::assistantEvent).isEmpty());
}

// The builder and the voice control planner must fold a text in the same way, or one question
// could be understood differently by the two. Change one normalisation and the other has to
// follow.
TEST(AssistantLifeMemoryOverviewBuilder, MatchingNormalisationIsThePlannersOnEveryText)
{
    // The samples go beyond plain letters: a dotted capital I, a Greek final sigma, a no-break
    // space, a titlecase digraph and a superscript, besides an empty text and one made of
    // punctuation alone.
    for (const char* text : {"Überblick über meine Erinnerungen!", "  Straße\t\nund   ÄÖÜ-Test  ", "İstanbul café", "Ελληνικά ΣΟΦΟΣ", "a\u00A0b",
                             "", "!!!", "Ǆemal x²"}) {
        const QString input = QString::fromUtf8(text);
        EXPECT_EQ(normalizedForMatching(input), AgentVoiceControlPlanner::normalized(input)) << text;
    }
    // A fixed result beside the comparison, since two functions that drifted together would still
    // agree. The umlaut loses its dots, "ß" stays, the comma and space become one space, and the
    // closing mark leaves nothing behind.
    EXPECT_EQ(normalizedForMatching(QStringLiteral("Überblick, Straße!")), QStringLiteral("uberblick straße"));
}

TEST(AssistantLifeMemoryOverviewBuilder, TopicFocusCleanUp)
{
    // Clean-up strips trailing phrases such as "in my notes please" or "over time", along with end
    // punctuation and repeated spaces. It keeps the article and the letter case: "the" survives in
    // "the trip", and "Urlaub" keeps its capital. An empty result means that no topic is left, as
    // when the text merely names a source.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"the trip in my notes please", "the trip"}, {"my dictations", ""},       {"AI", ""},
        {"budget over time.", "budget"},             {"  the   launch plan?! ", "the launch plan"},
        {"Meine Diktate", ""},                       {"Urlaub über die Zeit", "Urlaub"},
    };
    for (const auto& [raw, cleaned] : cases)
        EXPECT_EQ(cleanupTopicFocus(QString::fromUtf8(raw)), QString::fromUtf8(cleaned)) << raw;
}

TEST(AssistantLifeMemoryOverviewBuilder, SignificantTermsCountLongWordsThatAreNoStopWords)
{
    // Terms are ordered by count, then alphabetically: "budget" occurs three times whatever its
    // case, while "notes" and "plans" occur once each and follow in letter order.
    EXPECT_EQ(significantTerms(QStringLiteral("Notes about the budget, budget and BUDGET plans")),
              (QStringList{QStringLiteral("budget"), QStringLiteral("notes"), QStringLiteral("plans")}));
    // "Über" and "über" fold to one term with count 2. "STRASSE" and "Straße" remain two terms,
    // because "ß" is not expanded to "ss"; with one occurrence each, "s" sorts before "ß".
    EXPECT_EQ(significantTerms(QStringLiteral("Über Straße, über STRASSE")), (QStringList{QStringLiteral("uber"), QStringLiteral("strasse"), QStringLiteral("straße")}));
    // Stop words can be long: "tuskel" and "ploxen" have six letters and are still left out.
    EXPECT_TRUE(significantTerms(QStringLiteral("the and tuskel ploxen")).isEmpty());
}

TEST(AssistantLifeMemoryOverviewBuilder, TopicLabelsScoreKeywordsAsSubstringsAndTheEarlierRowWinsATie)
{
    // "fix the build" gets the product label because "ui" sits inside "build". Matching does not
    // look at word borders, so a new short keyword can move bodies that seem to have nothing to do
    // with it, and reordering the rows can change who wins a tie. A body with no keyword falls to
    // "Other captured context".
    const std::vector<std::pair<const char*, const char*>> cases{
        {"fix the build", "Product UI and design"},
        {"Release candidate branch merged", "Release and engineering workflow"},
        {"Einkaufen: Milch, Eier, Bananen", "Shopping and errands"},
        {"Walk the dog", "Personal and home context"},
        {"Lorem ipsum", "Other captured context"},
    };
    for (const auto& [body, label] : cases)
        EXPECT_EQ(topicLabel(item(Source::note, QString::fromUtf8(body), 1)), QString::fromUtf8(label)) << body;
}

// A body is matched as its normalised form: a run of separators is one space, and a text the quick
// folding cannot take is read in its full form.
TEST(AssistantLifeMemoryOverviewBuilder, TopicLabelsReadTheBodyAsItsNormalisedForm)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"  ...voice,, control!! fn   option", "Ploxen assistant and agent"},
        {"\u00A0open\u00A0dozuve", "Ploxen assistant and agent"},
        {"DİCTATION and the dog", "Cloud dictation and formatting"},
        {"ΣΟΦΟΣ work  timer", "Work timers and productivity"},
        {"de\u0301sign", "Product UI and design"},
    };
    for (const auto& [body, label] : cases)
        EXPECT_EQ(topicLabel(item(Source::note, QString::fromUtf8(body), 1)), QString::fromUtf8(label)) << body;

    AssistantLifeMemoryOverviewSnapshot s;
    // "in-voice" normalises to "in voice", which does not contain "invoice", so the middle note
    // drops out. The first matches despite capitals and punctuation, the third despite the Greek
    // word before it.
    s.notes << note(QStringLiteral("INVOICE!"), 1) << note(QStringLiteral("in-voice draft"), 2) << note(QStringLiteral("Ελληνικά invoice"), 3);
    const auto invoices = build(QStringLiteral("What topics are in my notes about invoice"), s, kNow, relativeMinutes);
    ASSERT_TRUE(invoices);
    ASSERT_EQ(invoices->sourceRefs.size(), 2);
    EXPECT_EQ(invoices->sourceRefs[0].snippet, QStringLiteral("INVOICE!"));
    EXPECT_EQ(invoices->sourceRefs[1].snippet, QStringLiteral("Ελληνικά invoice"));
}

TEST(AssistantLifeMemoryOverviewBuilder, ClustersPutOtherContextLastThenMoreItemsThenTheNewest)
{
    QList<MemoryItem> items;
    // Five items make this the largest group, yet it must come last, which shows that the rule for
    // other context outranks size.
    for (int i = 0; i < 5; ++i)
        items << item(Source::note, QStringLiteral("lorem %1").arg(i), 1);
    items << item(Source::note, QStringLiteral("walk the dog"), 50) << item(Source::note, QStringLiteral("dog food"), 40)
          << item(Source::note, QStringLiteral("dog park"), 30);
    // Shopping and personal context have three items each, so recency decides: 10 minutes against
    // 30. The newest shopping item is in the middle, so taking the first or last item's time would
    // give the wrong answer.
    items << item(Source::note, QStringLiteral("grocery run"), 20) << item(Source::note, QStringLiteral("milch"), 10)
          << item(Source::note, QStringLiteral("eier"), 60);
    // Five minutes old and thus newer than both groups of three, but alone. It ranks below them
    // because size is compared before recency.
    items << item(Source::note, QStringLiteral("new layout"), 5);
    const QList<TopicCluster> clusters = topicClusters(items);
    QStringList labels;
    for (const TopicCluster& cluster : clusters)
        labels << cluster.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Shopping and errands"), QStringLiteral("Personal and home context"),
                                   QStringLiteral("Product UI and design"), QStringLiteral("Other captured context")}));
    EXPECT_EQ(clusters[0].latestAt(), minutesAgo(10));
    EXPECT_TRUE(topicClusters({}).isEmpty());
    // An empty cluster reports a time more than 1900 years before the reference date, so it
    // compares as older than any real capture.
    EXPECT_LT(TopicCluster{}.latestAt(), Date(-6.0e10));
}

TEST(AssistantLifeMemoryOverviewBuilder, SourceSummaryCountsEachKindAndSortsTheLinesAsText)
{
    // The singular or plural follows the count, and the finished lines are sorted as text. "1
    // note" precedes "2 dictations" because of its leading digit, not because of the order in
    // which the items arrived.
    EXPECT_EQ(sourceSummary({item(Source::dictation, QStringLiteral("a"), 1), item(Source::note, QStringLiteral("b"), 1),
                             item(Source::dictation, QStringLiteral("c"), 1)}),
              QStringLiteral("1 note, 2 dictations"));
    EXPECT_EQ(sourceSummary({item(Source::research, QStringLiteral("a"), 1)}), QStringLiteral("1 research entry"));
    QList<MemoryItem> many;
    for (int i = 0; i < 10; ++i)
        many << item(Source::note, QStringLiteral("n"), 1);
    many << item(Source::dictation, QStringLiteral("d"), 1) << item(Source::dictation, QStringLiteral("d"), 1)
         << item(Source::workTimer, QStringLiteral("w"), 1);
    // Text order is not number order: a space sorts before "0", so "1 work timer" precedes "10
    // notes", and both precede "2 dictations".
    EXPECT_EQ(sourceSummary(many), QStringLiteral("1 work timer, 10 notes, 2 dictations"));
}

TEST(AssistantLifeMemoryOverviewBuilder, OneLineCompaction)
{
    struct CompactCase {
        QString text;
        qsizetype max;
        QString expected;
    };
    // White space is collapsed before the length is measured, so "short text" fits its limit of
    // 10. A longer text is cut at the last space within the first max characters. At 10 these are
    // "alpha beta", whose last space follows "alpha"; at 11 the space after "beta" is included
    // too. Without a space the cut is made at the limit itself. The ellipsis is added on top, so a
    // result can be max + 1 characters long.
    const std::vector<CompactCase> cases{
        {QStringLiteral("alpha beta gamma"), 10, QStringLiteral("alpha…")},
        {QStringLiteral("alpha beta gamma"), 11, QStringLiteral("alpha beta…")},
        {QStringLiteral("abcdefghijklmno"), 10, QStringLiteral("abcdefghij…")},
        {QStringLiteral("  short \n  text  "), 10, QStringLiteral("short text")},
        // A no-break space and a line separator are white space too.
        {QStringLiteral("alpha\u00A0beta\u2028gamma"), 12, QStringLiteral("alpha beta…")},
    };
    for (const CompactCase& c : cases)
        EXPECT_EQ(compactSingleLine(c.text, c.max), c.expected) << c.text.toStdString();
}

// Both strings are read as UTF-8, which lets a question hold umlauts. The headline is compared
// with the first line of the message.
struct OverviewQuestionCase {
    const char* question;
    const char* headline;  // none: no overview
};

TEST(AssistantLifeMemoryOverviewBuilder, TheWordingDecidesWhetherAndOverWhatAnOverviewIsWritten)
{
    // The sources asked about below need at least one record here. Without one, build() answers
    // with a "could not find" sentence that has no headline.
    AssistantLifeMemoryOverviewSnapshot s;
    s.dictations << dictation(QStringLiteral("Dictated the tax return plan"), 5);
    s.notes << note(QStringLiteral("Launch checklist for taxes"), 3) << note(QStringLiteral("Urlaub in Italien planen"), 4);
    s.reminders << reminder(QStringLiteral("File taxes"), false, 2) << reminder(QStringLiteral("Water plants"), false, 6);
    s.meetings << MeetingSession{.transcript = QStringLiteral("Weekly sync")};
    // Wording and source work together. A summary request that names no known source gives
    // nothing, as with "the quarterly numbers". Naming dictations and notes gives the notes
    // headline. A topic after "about" or "über" replaces the source in the headline and keeps its
    // spelling, as in "Urlaub".
    const std::vector<OverviewQuestionCase> cases{
        {"Summarize my dictations", "# Dictation Topics Checkpoint"},
        {"summarize my dictations and notes", "# Notes Checkpoint"},
        // "all" inside "call", and "overview", are all words.
        {"Summarize the topics of my notes from the call", "# Ploxen Activity Checkpoint"},
        {"Give me an overview of my notes", "# Ploxen Activity Checkpoint"},
        {"Summarise this chat text about my notes", nullptr},
        {"summarize this for my notes", "# Notes Checkpoint"},
        {"What topics are in my reminders about taxes", "# Ploxen Memory Checkpoint: taxes"},
        {"Worum geht es in meinen Notizen über Urlaub", "# Ploxen Memory Checkpoint: Urlaub"},
        // "über" opens a topic even here.
        {"Überblick über meine Erinnerungen", "# Ploxen Memory Checkpoint: meine Erinnerungen"},
        {"Überblick meiner Erinnerungen", "# Reminders Checkpoint"},
        {"summarize my meetings", "# Meetings Checkpoint"},
        {"what is the weather tomorrow", nullptr},
        {"summarize the quarterly numbers", nullptr},
        {"   ", nullptr},
    };
    for (const OverviewQuestionCase& c : cases) {
        const auto result = build(QString::fromUtf8(c.question), s, kNow, relativeMinutes);
        if (!c.headline) {
            EXPECT_FALSE(result) << c.question;
            continue;
        }
        // ASSERT because the next line reads through the result. A failure here ends the test, so
        // the remaining questions are not tried.
        ASSERT_TRUE(result) << c.question;
        EXPECT_EQ(result->message.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.headline)) << c.question;
    }
}

TEST(AssistantLifeMemoryOverviewBuilder, AFocusKeepsTheItemsThatMentionItOrAllWhenNoneDoes)
{
    AssistantLifeMemoryOverviewSnapshot s;
    s.reminders << reminder(QStringLiteral("File taxes"), false, 2) << reminder(QStringLiteral("Water plants"), false, 6);
    const auto taxes = build(QStringLiteral("What topics are in my reminders about taxes"), s, kNow, relativeMinutes);
    ASSERT_TRUE(taxes);
    ASSERT_EQ(taxes->sourceRefs.size(), 1);
    EXPECT_EQ(taxes->sourceRefs[0].snippet, QStringLiteral("File taxes (open)"));
    // With no other theme present, other captured context is named as the signal, written in lower
    // case inside the sentence.
    EXPECT_TRUE(taxes->message.contains(QStringLiteral("For \"taxes\", the strongest local signal is other captured context.")));
    // Neither reminder mentions the holiday, so the focus is dropped as a filter and both are
    // kept. An unmatched focus therefore widens the evidence instead of emptying it.
    const auto holiday = build(QStringLiteral("What topics are in my reminders about the holiday"), s, kNow, relativeMinutes);
    ASSERT_TRUE(holiday);
    EXPECT_EQ(holiday->sourceRefs.size(), 2);

    // The title counts as much as the body: a note filed under "Taxes" is about taxes.
    s.notes << NoteEntry::make({.createdAt = minutesAgo(3), .text = QStringLiteral("Pay by Friday"), .customCategoryName = QStringLiteral("Taxes")})
            << note(QStringLiteral("Water the plants"), 4);
    const auto filed = build(QStringLiteral("What topics are in my notes about taxes"), s, kNow, relativeMinutes);
    ASSERT_TRUE(filed);
    ASSERT_EQ(filed->sourceRefs.size(), 1);
    EXPECT_EQ(filed->sourceRefs[0].snippet, QStringLiteral("Pay by Friday"));

    // No meeting exists, so the result is still present but carries a plain sentence and no
    // references. That differs from an empty result, which means the question did not ask for an
    // overview.
    const auto none = build(QStringLiteral("summarize my meetings"), s, kNow, relativeMinutes);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->message, QStringLiteral("I could not find local meeting yet."));
    EXPECT_TRUE(none->sourceRefs.isEmpty());
    // The focus is quoted as it was cleaned, with its article, and shows up even though there are
    // no records to filter.
    EXPECT_EQ(build(QStringLiteral("summarize my meetings about the budget"), s, kNow, relativeMinutes)->message,
              QStringLiteral("I could not find local meeting about \"the budget\" yet."));
    EXPECT_EQ(build(QStringLiteral("overview of my activity"), {}, kNow, relativeMinutes)->message,
              QStringLiteral("I could not find local Ploxen activity yet."));
}

TEST(AssistantLifeMemoryOverviewBuilder, TheCheckpointNamesThemesEvidenceAndCoverage)
{
    AssistantLifeMemoryOverviewSnapshot s;
    // Stored out of time order on purpose, at 30, 10 and 20 minutes, so the evidence list has to
    // sort them itself.
    s.notes << note(QStringLiteral("Buy milk and eier"), 30) << note(QStringLiteral("Shopping list for the weekend"), 10)
            << note(QStringLiteral("Walk the dog at six"), 20);
    s.dictations << dictation(QStringLiteral("Einkaufen nach der Arbeit"), 40);
    // The two labels arrive ready-made and are copied into the coverage line unchanged.
    s.totalWordsLabel = QStringLiteral("1,234");
    s.timeSavedLabel = QStringLiteral("2h 5m");
    const auto result = build(QStringLiteral("give me an overview of my activity"), s, kNow, relativeMinutes);
    ASSERT_TRUE(result);
    // The whole message is compared, so blank lines and punctuation count too. Shopping gathers
    // the milk note, the weekend list and the German dictation: 3 items, the latest 10 minutes
    // old, from 1 dictation and 2 notes. The dog note stands alone and becomes the secondary
    // thread.
    EXPECT_EQ(result->message,
              QStringLiteral("# Ploxen Activity Checkpoint\n"
                             "\n"
                             "Your Ploxen activity mainly points to shopping and errands. Secondary signal: personal and home context.\n"
                             "\n"
                             "## Key themes\n"
                             "- **Shopping and errands**: 3 items, latest 10m ago, from 1 dictation, 2 notes.\n"
                             "- **Personal and home context**: 1 item, latest 20m ago, from 1 note.\n"
                             "\n"
                             "## What it means\n"
                             "- Your Ploxen activity is mainly circling shopping and errands.\n"
                             "- Secondary thread: personal and home context.\n"
                             "- I used local Ploxen data only: history, notes, research, timers, meetings, reminders, and assistant events.\n"
                             "\n"
                             "## Recent evidence\n"
                             "- **Note, 10m ago**: Shopping list for the weekend\n"
                             "- **Note, 20m ago**: Walk the dog at six\n"
                             "- **Note, 30m ago**: Buy milk and eier\n"
                             "- **Dictation, 40m ago**: Einkaufen nach der Arbeit\n"
                             "\n"
                             "## Coverage\n"
                             "1 dictations, 3 notes, 0 reminders, 0 meetings, 0 work timers, 0 research entries, 0 assistant events. "
                             "Words tracked: 1,234. Time saved: 2h 5m. I used local Ploxen data only: history, notes, research, timers, "
                             "meetings, reminders, and assistant events."));
    ASSERT_EQ(result->sourceRefs.size(), 4);
    // References follow the order of the evidence lines, newest first. The second stored note is
    // 10 minutes old and leads; the 40-minute dictation closes the list.
    EXPECT_EQ(result->sourceRefs[0].sourceRef, QStringLiteral("note:") + upper(s.notes[1].id));
    EXPECT_EQ(result->sourceRefs[0].title, QStringLiteral("Work"));
    EXPECT_EQ(result->sourceRefs[3].sourceType, Source::dictation);
    // An overview reference carries no confidence value, so readers of this field must cope with
    // its absence.
    EXPECT_FALSE(result->sourceRefs[0].confidence);
    EXPECT_NE(result->sourceRefs[0].id, result->sourceRefs[1].id);
}

TEST(AssistantLifeMemoryOverviewBuilder, SixNewestItemsAreEvidenceAndOtherContextIsNoThemeBesideAnother)
{
    AssistantLifeMemoryOverviewSnapshot s;
    // Ages run from 100 down to 92 minutes, which makes number 8 the newest. The 300 added letters
    // push each body past the snippet limit, so the ellipsis can be checked.
    for (int i = 0; i < 9; ++i)
        s.dictations << dictation(QStringLiteral("Lorem ipsum number %1 ").arg(i) + QString(300, QLatin1Char('x')), 100 - i);
    // Both are older than the nine others and so miss the six evidence places, yet they form the
    // main theme. Themes are drawn from all 11 items, not just from those shown as evidence.
    s.dictations << dictation(QStringLiteral("grocery run"), 200) << dictation(QStringLiteral("shopping for shoes"), 300);
    const auto result = build(QStringLiteral("summarize my dictations"), s, kNow, relativeMinutes);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sourceRefs.size(), 6);
    EXPECT_TRUE(result->sourceRefs[0].snippet.startsWith(QStringLiteral("Lorem ipsum number 8")));
    EXPECT_TRUE(result->sourceRefs[0].snippet.endsWith(QStringLiteral("…")));
    // The full stop followed by a line break shows that no secondary signal comes after it. The
    // verb is plural here, "point", where the activity wording has "points".
    EXPECT_TRUE(result->message.contains(QStringLiteral("Your dictations mainly point to shopping and errands.\n")));
    EXPECT_TRUE(result->message.contains(QStringLiteral("- **Shopping and errands**: 2 items, latest 200m ago, from 2 dictations.\n")));
    EXPECT_TRUE(result->message.contains(QStringLiteral("- Your dictations are mainly circling shopping and errands.\n")));
    EXPECT_FALSE(result->message.contains(QStringLiteral("Secondary")));
    EXPECT_FALSE(result->message.contains(QStringLiteral("Other captured context")));
    EXPECT_EQ(result->message.count(QStringLiteral("- **Dictation, ")), 6);
    // The 11 counts what was reviewed, 9 plus 2, not the six shown. A question about dictations
    // also gets its own closing sentence in place of the list of all local sources.
    EXPECT_TRUE(result->message.endsWith(QStringLiteral("11 dictations reviewed. Words tracked: . Time saved: . I used local Ploxen dictation history only.")));
}

}  // namespace lifeMemoryOverviewTests
}  // namespace ploxen
