/*
 * Turns a question such as "summarize my notes about groceries" into a Markdown checkpoint of
 * local activity, or into no value when it asks for nothing of the kind. Word lists matched
 * against the normalised question pick a source, and patterns pick a focus. Snapshot records are
 * flattened into uniform items, and an Aho-Corasick automaton reads each body once for its topic
 * row and the focus. Kept items are sorted newest first, clustered by topic and written out as
 * lines, the newest also as source references. The fold table, the automaton's symbols and the
 * word lists share one normalised alphabet and have to agree.
 */
#include "assistant/AssistantLifeMemoryOverviewBuilder.h"

#include "agent/AgentVoiceControlPlanner.h"
#include "platform/Regex.h"
#include "text/Diacritics.h"
#include "text/TextTools.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <map>
#include <vector>

namespace ploxen::AssistantLifeMemoryOverviewBuilder {

namespace {

using Source = AssistantKnowledgeSourceType;

// Decodes the literals as UTF-8, which the keywords with umlauts need, and keeps their order. The
// lists made here are compared with normalised text, so an entry has to be spelled as
// normalizedForMatching writes it: lower case, single spaces, no punctuation.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* word : list)
        out << QString::fromUtf8(word);
    return out;
}

// One of these is needed together with a subject word before a question counts as an overview
// request. They are searched as substrings, so "what have i" is also found in the middle of a
// longer question.
const QStringList& overviewWords()
{
    static const QStringList list = words({"summarize", "summarise", "summary", "checkpoint", "overview", "topics", "topic", "insight", "insights",
                                           "research", "what have i", "what was i", "worum", "themen", "ueberblick", "uberblick",
                                           "zusammenfassung", "zusammenfassen", "was habe ich", "worueber", "woruber"});
    return list;
}

const QStringList& subjectWords()
{
    static const QStringList list = words({"dictation", "dictations", "dictated", "diktat", "diktate", "diktierung", "transcription",
                                           "transkription", "notes", "note", "notizen", "research", "recherche", "usage", "activity",
                                           "interactions", "ploxen", "tuskel", "assistant", "meetings", "meeting", "timers", "work timer", "reminders",
                                           "erinnerungen"});
    return list;
}

// These select dictations only when no other source is named. requestedSource tests them before
// the words for everything, so "overview of my dictations" stays with dictations although
// "overview" asks for everything.
const QStringList& dictationWords()
{
    static const QStringList list = words({"my dictation", "my dictations", "dictation history", "dictations", "dictated", "diktate",
                                           "meine diktate", "meine diktierung", "transcription history", "transcriptions", "transkriptionen"});
    return list;
}

const QStringList& noteWords()
{
    static const QStringList list = words({"notes", "note", "notizen"});
    return list;
}

const QStringList& researchWords()
{
    static const QStringList list = words({"research history", "research entries", "my research", "ai research", "rechercheverlauf"});
    return list;
}

const QStringList& meetingWords()
{
    static const QStringList list = words({"meeting", "meetings"});
    return list;
}

const QStringList& timerWords()
{
    static const QStringList list = words({"timer", "timers", "work timer"});
    return list;
}

const QStringList& reminderWords()
{
    static const QStringList list = words({"reminder", "reminders", "erinnerung", "erinnerungen"});
    return list;
}

// Tested before the single sources (dictations apart), so a word here wins over them: "overview of
// my notes" covers all sources, while "summary of my notes" covers notes alone.
const QStringList& allWords()
{
    static const QStringList list = words({"all", "everything", "interactions", "activity", "ploxen", "tuskel", "usage", "checkpoint", "overview"});
    return list;
}

// Fillers and the words of the request itself, which would match items of every topic.
// significantTerms compares whole words with this set; words under four characters are dropped
// there by length whether listed or not.
const QSet<QString>& stopWords()
{
    static const QSet<QString> set = [] {
        const QStringList list = words(
            {"the",    "and",    "for",     "with",   "that",    "this",    "from",      "into",       "your",       "what",    "have",
             "been",   "about",  "are",     "can",    "could",   "like",    "make",      "maybe",      "need",       "simple",  "should",
             "would",  "ist",    "und",     "der",    "die",     "das",     "mit",       "ein",        "eine",       "oder",    "ich",
             "wir",    "du",     "auf",     "von",    "den",     "dem",     "was",       "auch",       "bisschen",   "dann",    "doch",
             "einfach", "gerade", "gucken",  "machen", "nicht",   "wieder",  "jetzt",     "tuskel",     "ploxen",     "dictation", "dictations",
             "diktierung", "diktate", "okay", "test",  "bitte",   "please",  "summary",   "summarize",  "checkpoint", "topics",  "themen"});
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return set;
}

// Compared with the whole normalised focus, not searched inside it: "my dictations" leaves no
// focus, while "dictations about cloud" remains one.
const QStringList& genericFocusPhrases()
{
    static const QStringList list = words({"my dictations", "my dictation", "dictations", "dictation", "all topics", "topics", "over time",
                                           "meine diktate", "meine diktierung", "diktate", "diktierung", "alle themen", "themen"});
    return list;
}

// The label is shown to the user and also identifies a cluster: clustered and build compare it
// with kOtherTopicLabel, so a row must not use that text as its label.
struct TopicRow {
    QString label;
    QStringList keywords;
};

// A row's index is its identity throughout the automaton and the clustering, and on equal scores
// the earlier row wins, so reordering rows changes which topic an item gets. Keywords are matched
// as substrings of normalised text, where punctuation becomes a space: "post processing" therefore
// also covers "post-processing".
const QList<TopicRow>& topicCatalogue()
{
    static const QList<TopicRow> rows{
        {QStringLiteral("Cloud dictation and formatting"),
         words({"cloud", "groq", "openai", "post processing", "postprocessing", "formatting", "formatierung", "transcription", "transkription",
                "dictation", "diktierung"})},
        {QStringLiteral("Ploxen assistant and agent"),
         words({"agent", "assistant", "ploxen", "tuskel", "dozuveer", "voice control", "fn option", "setup", "open dozuve", "opencode"})},
        {QStringLiteral("Product UI and design"),
         words({"ui", "sidebar", "home", "quick actions", "screen summary", "design", "farbe", "colour", "color", "layout", "html", "menupunkte",
                "map", "tags", "breite", "dupliziert", "expanded", "boxed"})},
        {QStringLiteral("Release and engineering workflow"),
         words({"branch", "main", "release", "candidate", "build", "deploy", "github", "tests", "hooks", "commit"})},
        {QStringLiteral("Research and web answers"), words({"research", "recherche", "summary", "summarize", "screen", "screenshot", "source", "article"})},
        {QStringLiteral("Notes, tasks, and reminders"),
         words({"note", "notes", "notizen", "task", "todo", "reminder", "erinnerung", "aufgabe", "checkpoint"})},
        {QStringLiteral("Shopping and errands"),
         words({"shopping", "grocery", "einkauf", "einkaufen", "spuelmittel", "spülmittel", "hundefutter", "bananen", "milch", "eier"})},
        {QStringLiteral("Personal and home context"), words({"hund", "dog", "duschen", "leckerli", "reise", "deutschland", "norddeutschland"})},
        {QStringLiteral("Work timers and productivity"), words({"timer", "work timer", "productivity", "produkt", "arbeitsblock", "time saved"})},
    };
    return rows;
}

// The singular is for a count of exactly one. The empty string after the switch is returned only
// for a value outside the listed enumerators, since sourceSummary casts its keys back from int.
QString sourceNoun(Source type, bool singular)
{
    switch (type) {
    case Source::note: return singular ? QStringLiteral("note") : QStringLiteral("notes");
    case Source::reminder: return singular ? QStringLiteral("reminder") : QStringLiteral("reminders");
    case Source::dictation: return singular ? QStringLiteral("dictation") : QStringLiteral("dictations");
    case Source::meeting: return singular ? QStringLiteral("meeting") : QStringLiteral("meetings");
    case Source::workTimer: return singular ? QStringLiteral("work timer") : QStringLiteral("work timers");
    case Source::research: return singular ? QStringLiteral("research entry") : QStringLiteral("research entries");
    case Source::worklog: return singular ? QStringLiteral("worklog") : QStringLiteral("worklogs");
    case Source::assistantEvent: return singular ? QStringLiteral("assistant event") : QStringLiteral("assistant events");
    case Source::connector: return singular ? QStringLiteral("connector item") : QStringLiteral("connector items");
    }
    return {};
}

// The prefix is copied byte by byte as Latin-1, so it has to be plain ASCII. The id always takes
// 36 characters: 16 bytes as 32 digits, plus 4 dashes.
QString refOf(const char* prefix, const QUuid& id)
{
    // The id's text form written in upper case digit by digit: every item of an account gets a
    // reference, and the text form's Unicode case mapping cost more than the topic of a short item.
    const QByteArray bytes = id.toRfc4122();
    const qsizetype start = qsizetype(qstrlen(prefix));
    QString out(start + 36, Qt::Uninitialized);
    QChar* const at = out.data();
    for (qsizetype i = 0; i < start; ++i)
        at[i] = QLatin1Char(prefix[i]);
    qsizetype next = start;
    for (int i = 0; i < 16; ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, which gives the usual 8-4-4-4-12 grouping of
        // digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            at[next++] = u'-';
        const auto byte = quint8(bytes[i]);
        // The high half of the byte is written first: 0x3F gives 3 and then 15, so "3F".
        at[next++] = QLatin1Char("0123456789ABCDEF"[byte >> 4]);
        at[next++] = QLatin1Char("0123456789ABCDEF"[byte & 0xf]);
    }
    return out;
}

// memoryItems compares an event's source with this to leave such events out.
const QString kHeartbeatSource = QStringLiteral("assistant_heartbeat");

struct SourceTexts {
    QString headline;
    QString countText;
    QString scope;
};

// The counts are the sizes of the snapshot's lists, taken before any cap, focus or blank-body
// filter, so they can differ from the number of items under the themes.
SourceTexts sourceTexts(std::optional<Source> source, const AssistantLifeMemoryOverviewSnapshot& s)
{
    // The noun is passed with its leading space, so the number and the text join without a
    // separator.
    const auto count = [](qsizetype n, const char* noun) { return QString::number(n) + QString::fromUtf8(noun); };
    if (!source)
        return {QStringLiteral("Ploxen Activity Checkpoint"),
                QStringList{count(s.dictations.size(), " dictations"), count(s.notes.size(), " notes"), count(s.reminders.size(), " reminders"),
                            count(s.meetings.size(), " meetings"), count(s.workTimers.size(), " work timers"),
                            count(s.research.size(), " research entries"), count(s.events.size(), " assistant events")}
                    .join(QStringLiteral(", ")),
                QStringLiteral("I used local Ploxen data only: history, notes, research, timers, meetings, reminders, and assistant events.")};
    switch (*source) {
    case Source::note:
        return {QStringLiteral("Notes Checkpoint"), count(s.notes.size(), " notes reviewed"), QStringLiteral("I used local Ploxen notes only.")};
    case Source::reminder:
        return {QStringLiteral("Reminders Checkpoint"), count(s.reminders.size(), " reminders reviewed"),
                QStringLiteral("I used local Ploxen reminders only.")};
    case Source::dictation:
        return {QStringLiteral("Dictation Topics Checkpoint"), count(s.dictations.size(), " dictations reviewed"),
                QStringLiteral("I used local Ploxen dictation history only.")};
    case Source::meeting:
        return {QStringLiteral("Meetings Checkpoint"), count(s.meetings.size(), " meetings reviewed"),
                QStringLiteral("I used local Ploxen meeting history only.")};
    case Source::workTimer:
        return {QStringLiteral("Work Timer Checkpoint"), count(s.workTimers.size(), " work timers reviewed"),
                QStringLiteral("I used local Ploxen work timer history only.")};
    case Source::research:
        return {QStringLiteral("Research Checkpoint"), count(s.research.size(), " research entries reviewed"),
                QStringLiteral("I used local Ploxen research history only.")};
    // Calls itself once without a source, which takes the branch at the top, so the recursion ends
    // there.
    default:
        // The wording never requests the other sources.
        return sourceTexts(std::nullopt, s);
    }
}

// Takes the normalised question. No value means all sources, either because the wording asks for
// everything or because it names no source. The order of the tests decides when several match.
std::optional<Source> requestedSource(const QString& q)
{
    const bool note = containsAny(noteWords(), q);
    const bool research = containsAny(researchWords(), q);
    const bool meeting = containsAny(meetingWords(), q);
    const bool timer = containsAny(timerWords(), q);
    const bool reminder = containsAny(reminderWords(), q);
    // With a second source named, dictations lose their claim: "summary of my dictations and
    // notes" fails this test and goes on to the notes test below.
    if (containsAny(dictationWords(), q) && !(note || research || meeting || timer || reminder))
        return Source::dictation;
    if (containsAny(allWords(), q))
        return std::nullopt;
    // The first named source wins, so "summary of my notes and meetings" covers notes only.
    if (note)
        return Source::note;
    if (research)
        return Source::research;
    if (meeting)
        return Source::meeting;
    if (timer)
        return Source::workTimer;
    if (reminder)
        return Source::reminder;
    return std::nullopt;
}

// "Summarize this" usually points at something at hand rather than at the history, so it is
// handled first: it needs a subject word and must not mention "text". Other questions need an
// overview word and a subject word, which may be the same word, as "research" is in both lists.
bool asksForOverview(const QString& q)
{
    if (q.contains(QLatin1String("summarize this")) || q.contains(QLatin1String("summarise this")))
        return containsAny(subjectWords(), q) && !q.contains(QLatin1String("text"));
    return containsAny(overviewWords(), q) && containsAny(subjectWords(), q);
}

// Works on the question as typed, not on its normalised form, because the focus is quoted back to
// the user and keeps its spelling and case.
QString topicFocus(const QString& trimmedQuestion)
{
    // The leftmost preposition starts the focus and the rest of the line belongs to it: "summary
    // on notes about cloud" gives "notes about cloud". The second pattern is tried when the first
    // finds nothing or when its capture is cleaned away to nothing.
    static const QList<Regex> patterns{Regex(QStringLiteral("(?i)\\b(?:about|regarding|on)\\s+(.+)$")),
                                       Regex(QStringLiteral("(?i)\\b(?:über|ueber|zu)\\s+(.+)$"))};
    for (const Regex& pattern : patterns) {
        if (!pattern.isValid())
            continue;
        const std::optional<RegexMatch> match = pattern.firstMatch(trimmedQuestion);
        if (!match || !match->hasGroup(1))
            continue;
        const QString focus = cleanupTopicFocus(match->captured(1));
        if (!focus.isEmpty())
            return focus;
    }
    return {};
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// Scans every item rather than relying on their order, since topicClusters accepts items in any
// order. An empty cluster gets a date older than real ones, so it would sort last among equals.
Date TopicCluster::latestAt() const
{
    // The platform's distant past: the first day of year 1.
    if (items.isEmpty())
        return Date(-63114076800.0);
    Date latest = items.first().timestamp;
    for (const MemoryItem& item : items)
        latest = std::max(latest, item.timestamp);
    return latest;
}

namespace {

// Normalisation for matching of the characters below U+0250 that fold on their own. Each entry:
// the folded character when it is kept, `kDropped` when it only separates words, 0 when the
// character needs the full form.
constexpr char16_t kDropped = 1;
using FoldTable = std::array<char16_t, 0x250>;

// Built on first use and then only read. Both normalizedForMatching and the automaton's rawSymbols
// take their folding from it, which keeps a body read directly in step with a body that was
// normalised first.
const FoldTable& foldTable()
{
    static const FoldTable table = [] {
        FoldTable single{};
        for (char16_t c = 1; c < single.size(); ++c) {
            // A character whose fold is not exactly one UTF-16 unit keeps 0, because one table
            // entry cannot hold it; text with such a character goes to the full normalisation.
            const QString one = withoutDiacritics(QString(QChar(c)).toLower());
            if (one.size() != 1)
                continue;
            const char16_t f = one.at(0).unicode();
            // This set has to match KeywordAutomaton::symbol. A character kept here without a
            // symbol there would give -1, which becomes 255 in the byte table and would index past
            // the state's own row of transitions.
            const bool kept = (f >= u'a' && f <= u'z') || (f >= u'0' && f <= u'9') || f == u'ä' || f == u'ö' || f == u'ü' || f == u'ß';
            single[c] = kept ? f : kDropped;
        }
        return single;
    }();
    return table;
}

}  // namespace

// Runs of separators become one space, and none is written at either end: "  Hello, World!" gives
// "hello world".
QString normalizedForMatching(const QString& text)
{
    // Below U+0250 a character lower-cases and folds on its own, through a table made once from
    // the full form (the bodies' topics are read through it too); any other text takes the full
    // form.
    const FoldTable& single = foldTable();
    // Written straight into a buffer of the text's size (the result is never longer): appending
    // character by character cost as much as the folding itself.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* end = begin;
    bool gap = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One such character sends the whole text to the full form; what was written to the buffer
        // so far is discarded.
        if (u >= single.size() || single[u] == 0)
            return AgentVoiceControlPlanner::normalized(text);
        const char16_t f = single[u];
        if (f == kDropped) {
            gap = true;
            continue;
        }
        // The space is written only when a kept character follows, so trailing separators leave
        // nothing, and the second condition does the same for leading ones. Each space stands for
        // at least one dropped character, which is why the buffer cannot overflow.
        if (gap && end != begin)
            *end++ = u' ';
        gap = false;
        *end++ = f;
    }
    out.truncate(end - begin);
    return out;
}

// A plain substring test, so "note" is found in "notes". An empty list of needles gives false.
bool containsAny(const QStringList& needles, const QString& text)
{
    return std::any_of(needles.cbegin(), needles.cend(), [&text](const QString& needle) { return text.contains(needle); });
}

// Flattens the lists into items of one shape, source after source; build sorts them by time later.
// Bodies of reminders, timers and research contain fixed text such as " - ", so they are never
// blank, whatever the record holds.
QList<MemoryItem> memoryItems(const AssistantLifeMemoryOverviewSnapshot& s, std::optional<AssistantKnowledgeSourceType> requested)
{
    QList<MemoryItem> items;
    const auto walks = [&requested](Source type) { return !requested || *requested == type; };
    // Takes the first entries of a list as the snapshot orders them, without sorting, so that
    // order decides what a cap leaves out. A list shorter than the cap is taken whole.
    const auto front = [](const auto& list, qsizetype cap) { return list.mid(0, std::min<qsizetype>(cap, list.size())); };
    if (walks(Source::dictation)) {
        for (const HistoryEntry& entry : front(s.dictations, 240)) {
            // Tested after the cap, so entries skipped here are not replaced by later ones and
            // fewer than 240 dictations may result.
            if (entry.countsTowardDictationMetrics())
                items.append(MemoryItem{Source::dictation, QStringLiteral("Dictation"), entry.originalTranscription(), entry.timestamp,
                              refOf("dictation:", entry.id)});
        }
    }
    if (walks(Source::note)) {
        for (const NoteEntry& note : front(s.notes, 160))
            items.append(MemoryItem{Source::note, note.categoryName(), note.text, note.createdAt, refOf("note:", note.id)});
    }
    if (walks(Source::reminder)) {
        // The state is part of the body, so it shows in the evidence: "buy milk (open)".
        for (const ReminderEntry& reminder : front(s.reminders, 120))
            items.append(MemoryItem{Source::reminder, QStringLiteral("Reminder"),
                          reminder.text + QStringLiteral(" (") + (reminder.isDone ? QStringLiteral("done") : QStringLiteral("open")) + QLatin1Char(')'),
                          reminder.createdAt, refOf("reminder:", reminder.id)});
    }
    if (walks(Source::meeting)) {
        // A missing or empty summary falls back to the transcript, which can be long; the body
        // reader is built for that.
        for (const MeetingSession& meeting : front(s.meetings, 80))
            items.append(MemoryItem{Source::meeting, QStringLiteral("Meeting"),
                          meeting.summary && !meeting.summary->isEmpty() ? *meeting.summary : meeting.transcript, meeting.timestamp,
                          refOf("meeting:", meeting.id)});
    }
    if (walks(Source::workTimer)) {
        for (const WorkTimerSession& session : front(s.workTimers, 120)) {
            // A damaged record's seconds read as none rather than an undefined number.
            const qint64 minutes = std::isfinite(session.elapsedSeconds) ? qint64(std::trunc(session.elapsedSeconds / 60.0)) : 0;
            // Whole minutes, cut and not rounded: 170 seconds give 2.83 and read as "2m". Without
            // a project name the two separators stand next to each other.
            items.append(MemoryItem{Source::workTimer, session.categoryName.value_or(QString()),
                          session.taskName + QStringLiteral(" - ") + session.projectName.value_or(QString()) + QStringLiteral(" - ")
                              + QString::number(minutes) + QLatin1Char('m'),
                          session.endedAt, refOf("worktimer:", session.id)});
        }
    }
    if (walks(Source::research)) {
        for (const AssistantKnowledgeRetrieval::ResearchAnswer& entry : front(s.research, 120))
            items.append(MemoryItem{Source::research, QStringLiteral("AI research"), entry.question + QStringLiteral(" - ") + entry.answer, entry.timestamp,
                          refOf("research:", entry.id)});
    }
    // Events have no request word of their own, so they take part only when all sources are
    // walked.
    if (!requested) {
        for (const AssistantMemoryEvent& event : front(s.events, 120)) {
            // The check-ins report on the data; they are no activity of the user's.
            if (event.source != kHeartbeatSource)
                items.append(MemoryItem{Source::assistantEvent, event.title, event.body, event.createdAt, refOf("event:", event.id)});
        }
    }
    return items;
}

// Returns an empty string when nothing specific is left, which callers read as no focus.
QString cleanupTopicFocus(const QString& focus)
{
    static const Regex sourcePhrase(QStringLiteral("(?i)\\b(?:from|in|inside)\\s+my\\s+(?:dictations|notes|ploxen|tuskel)\\b.*$"));
    static const Regex timePhrase(QStringLiteral("(?i)\\b(?:over time|across time|ueber die zeit|über die zeit)\\b"));
    static const Regex whitespace(QStringLiteral("\\s+"));
    // The source phrase goes first and takes everything after it along: "cloud setup from my
    // dictations over time" becomes "cloud setup". The time phrase is then removed wherever it
    // still stands, as in "cloud over time".
    QString cleaned = timePhrase.replace(sourcePhrase.replace(focus, QString()), QString());
    // Removing a phrase from the middle leaves two spaces behind, so runs are collapsed after the
    // ends have been trimmed.
    cleaned = whitespace.replace(AgentVoiceControlPlanner::trimmedSpaceAndPunctuation(cleaned), QStringLiteral(" "));
    // Length is counted in graphemes, what a reader sees as characters, so a focus such as "AI" is
    // too short and is dropped.
    if (TextTools::graphemeCount(cleaned) < 3 || genericFocusPhrases().contains(normalizedForMatching(cleaned)))
        return {};
    return cleaned;
}

// Gives each distinct word once, the most frequent first and equal counts in alphabetical order:
// "cloud setup and cloud keys" gives cloud, keys, setup. The sort makes the result independent of
// the hash's order.
QStringList significantTerms(const QString& text)
{
    const QString normalized = normalizedForMatching(text);
    QHash<QString, int> counts;
    QString word;
    const auto finish = [&] {
        // Also called on an empty word, between two separators or at the end, where the length
        // test makes it do nothing.
        if (word.size() >= 4 && !stopWords().contains(word))
            ++counts[word];
        word.clear();
    };
    for (const QChar c : normalized) {
        if (c.isLetterOrNumber())
            word.append(c);
        else
            finish();
    }
    // The last word has no separator after it, so it is finished here; without this call it would
    // be lost.
    finish();
    QStringList terms = counts.keys();
    std::sort(terms.begin(), terms.end(), [&counts](const QString& a, const QString& b) {
        if (counts.value(a) != counts.value(b))
            return counts.value(a) > counts.value(b);
        return a < b;
    });
    return terms;
}

namespace {

// The catalogue's keywords, and a focus's terms when there are some, as one Aho-Corasick
// automaton over the normalised alphabet: a body is read once for all of them rather than once per
// keyword (meeting transcripts are long), and read as it is, without writing its normalised form.
class KeywordAutomaton {
public:
    // a-z, 0-9, ä ö ü ß, the space, and a character that needs the full normalisation.
    static constexpr int kSymbols = 42;
    // Letters take 0 to 25, digits 26 to 35 and the four German letters 36 to 39. With these two
    // symbols that makes 42, the width of each state's row, so a new symbol means changing
    // kSymbols and these numbers together.
    static constexpr int kSpace = 40;
    static constexpr int kNeedsFullForm = 41;
    static constexpr size_t kMaxKeywords = 127;
    // The catalogue's keywords, then one for every focus term.
    using Keywords = std::bitset<kMaxKeywords + 1>;
    // All focus terms share this last bit, since only whether one of them occurs matters. Keyword
    // ids run from 0 to 126 and cannot reach it.
    static constexpr size_t kFocusTerm = kMaxKeywords;

    // Shared by every search without focus terms and never destroyed before the program ends, so a
    // TopicFinder may keep a reference to it.
    static const KeywordAutomaton& catalogue()
    {
        static const KeywordAutomaton automaton{QStringList()};
        return automaton;
    }

    // Terms are whole words of the normalised alphabet (a term with any other character is in no
    // normalised text, so it is left out).
    explicit KeywordAutomaton(const QStringList& focusTerms)
    {
        struct Node {
            std::array<int, kSymbols> next;
            int fail = 0;
            Keywords found;
        };
        std::vector<Node> nodes(1);
        nodes[0].next.fill(-1);
        const auto add = [&nodes](const QString& keyword, size_t id) {
            int state = 0;
            for (const QChar c : keyword) {
                const int s = symbol(c.unicode());
                // The nodes made so far for such a word stay in the trie but carry no keyword, so
                // they report nothing.
                if (s < 0)
                    return;
                if (nodes[state].next[s] < 0) {
                    // The index is stored before push_back, and nodes are reached by index
                    // throughout, because growing the vector moves them and would leave a
                    // reference dangling.
                    nodes[state].next[s] = int(nodes.size());
                    nodes.push_back(Node{});
                    nodes.back().next.fill(-1);
                }
                state = nodes[state].next[s];
            }
            nodes[state].found.set(id);
        };
        const QList<TopicRow>& rows = topicCatalogue();
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (const QString& keyword : rows[row].keywords) {
                // The check comes before the keyword is added, so 127 keywords fit. One more would
                // take the focus bit and then run past the bitset.
                if (rowOfKeyword.size() == kMaxKeywords)
                    qFatal("The topic catalogue has more keywords than its automaton holds");
                add(keyword, rowOfKeyword.size());
                rowOfKeyword.push_back(int(row));
            }
        }
        for (const QString& term : focusTerms)
            add(term, kFocusTerm);
        // States are handled breadth first, shortest prefix first. A state's fail link leads to a
        // shorter one, so that state is already complete when its keywords and transitions are
        // copied below.
        std::vector<int> queue;
        for (int& child : nodes[0].next) {
            if (child < 0) {
                // A symbol that begins no keyword keeps the automaton at the start.
                child = 0;
            } else {
                nodes[child].fail = 0;
                queue.push_back(child);
            }
        }
        for (size_t head = 0; head < queue.size(); ++head) {
            const int state = queue[head];
            // Adds the keywords that end here as a suffix. After "work timer" the state also
            // reports "timer", and "bui", on the way to "build", reports "ui".
            nodes[state].found |= nodes[nodes[state].fail].found;
            for (int s = 0; s < kSymbols; ++s) {
                const int child = nodes[state].next[s];
                if (child < 0) {
                    // A missing transition is filled with the one of the fail state, so no -1 is
                    // left and the reader never has to follow fail links.
                    nodes[state].next[s] = nodes[nodes[state].fail].next[s];
                } else {
                    // The child's longest proper suffix in the trie is found by taking the same
                    // symbol from the parent's fail state: "bu" fails to "u", so "bui" fails to
                    // "ui".
                    nodes[child].fail = nodes[nodes[state].fail].next[s];
                    queue.push_back(child);
                }
            }
        }
        // A run of separators reads as one space, as normalisation writes it: after a space (no
        // keyword begins or ends with one) another one changes nothing.
        for (Node& node : nodes) {
            // Lets "quick,  actions" match "quick actions": the second and third separators keep
            // the state of "quick " instead of sending it back to the start.
            const int afterSpace = node.next[kSpace];
            nodes[afterSpace].next[kSpace] = afterSpace;
        }
        // Past a character that needs the full form the text is read on from a state of its own,
        // one like the start, so that the reader need not look at every character twice.
        const int fullForm = int(nodes.size());
        // Copied only after the start's transitions are complete. Only the symbol set below leads
        // here, so a mark on this state proves that the text held such a character.
        nodes.push_back(nodes[0]);
        for (Node& node : nodes)
            node.next[kNeedsFullForm] = fullForm;
        fullFormState = quint32(fullForm) * kSymbols;
        // Each state is stored as the offset of its row of transitions, so that reading a
        // character is one look-up.
        transitions.reserve(nodes.size() * kSymbols);
        for (size_t state = 0; state < nodes.size(); ++state) {
            // With 42 symbols, state 2 is stored as 84. The entries for symbol c of that state are
            // then found at 84 + c without a multiplication.
            for (const int target : nodes[state].next)
                transitions.push_back(quint32(target) * kSymbols);
            if (nodes[state].found.any())
                endings.emplace_back(quint32(state) * kSymbols, nodes[state].found);
        }
    }

    // Each UTF-16 unit read as the symbol of its folded form (below U+0250), one that only
    // separates words as a space; the rest need the full form.
    static const std::array<quint8, 0x10000>& rawSymbols()
    {
        // Has an entry for each of the 65536 values of a UTF-16 unit, so the reader can index it
        // without a range check. Both halves of a surrogate pair keep the full-form symbol.
        static const std::array<quint8, 0x10000> table = [] {
            std::array<quint8, 0x10000> symbols;
            symbols.fill(kNeedsFullForm);
            const FoldTable& fold = foldTable();
            for (size_t c = 0; c < fold.size(); ++c) {
                if (fold[c] != 0)
                    symbols[c] = quint8(fold[c] == kDropped ? kSpace : symbol(fold[c]));
            }
            return symbols;
        }();
        return table;
    }

    // The symbol of a character of normalised text; -1 for one no normalised text holds.
    static int symbol(char16_t c)
    {
        if (c >= u'a' && c <= u'z')
            return c - u'a';
        if (c >= u'0' && c <= u'9')
            return 26 + (c - u'0');
        switch (c) {
        case u'ä': return 36;
        case u'ö': return 37;
        case u'ü': return 38;
        case u'ß': return 39;
        case u' ': return kSpace;
        default: return -1;
        }
    }

    // Per state (by offset), kSymbols offsets of the next states; the start is at 0.
    std::vector<quint32> transitions;
    // The states (by offset) where keywords end, a suffix of what was read included, with those
    // keywords.
    std::vector<std::pair<quint32, Keywords>> endings;
    // Indexed by keyword id, in the order the keywords were added; its size is therefore also the
    // next free id while building.
    std::vector<int> rowOfKeyword;
    // An offset like those in transitions, so it can index the finder's marks directly.
    quint32 fullFormState = 0;
};

// Reads bodies one after another for their catalogue row and whether they hold a focus term: the
// states a body passes through are marked while it is read, and only those where keywords end are
// looked at after.
class TopicFinder {
public:
    // The marks have the size of the whole transition table, though only the offsets of states are
    // set, so a state's offset is its index without a division. The finder is meant to be reused:
    // making one allocates these buffers, while a search only resets what it used.
    explicit TopicFinder(const KeywordAutomaton& automaton = KeywordAutomaton::catalogue())
        : automaton_(automaton), reached_(automaton.transitions.size(), 0), scores_(topicCatalogue().size(), 0)
    {
    }

    struct Found {
        // The catalogue row whose keywords the body holds most often (the earlier row on a tie),
        // -1 when it holds none.
        int row = -1;
        bool focusTerm = false;
    };

    // What the body holds once normalised for matching.
    Found find(const QString& body)
    {
        read(body);
        // Marks of the first pass are wiped because the full normalisation may read differently,
        // and the full-form mark goes with them, so the next body starts without it.
        if (reached_[automaton_.fullFormState]) {
            // Rare: the marks are made again, from the full form.
            std::fill(reached_.begin(), reached_.end(), 0);
            read(AgentVoiceControlPlanner::normalized(body));
        }
        KeywordAutomaton::Keywords seen;
        // Joins the keywords of all ending states that were passed and clears those marks for the
        // next body. Marks on other states may stay set, as nothing looks at them.
        for (const auto& [ending, keywords] : automaton_.endings) {
            if (reached_[ending]) {
                seen |= keywords;
                reached_[ending] = 0;
            }
        }
        Found found;
        found.focusTerm = seen.test(KeywordAutomaton::kFocusTerm);
        // No bit at all means neither a topic nor a focus term, so the scoring can be skipped.
        if (seen.none())
            return found;
        std::fill(scores_.begin(), scores_.end(), 0);
        // A keyword scores once, however often the body repeats it: "groq groq groq work timer"
        // gives the first row 1 and the timer row 2, for "timer" and "work timer". The focus bit
        // lies outside this range and scores nothing.
        for (size_t keyword = 0; keyword < automaton_.rowOfKeyword.size(); ++keyword) {
            if (seen.test(keyword))
                ++scores_[size_t(automaton_.rowOfKeyword[keyword])];
        }
        for (int row = 0; row < int(scores_.size()); ++row) {
            // The strict comparison keeps the earlier row on a tie: "milch und hund" scores one
            // for shopping and one for home, and shopping comes first.
            if (scores_[row] > 0 && (found.row < 0 || scores_[row] > scores_[found.row]))
                found.row = row;
        }
        return found;
    }

private:
    // Marks the states `text` passes through, read as its normalised form (the full-form state
    // among them when a character needs the full normalisation; none in its result does).
    void read(const QString& text)
    {
        const quint8* const symbols = KeywordAutomaton::rawSymbols().data();
        const quint32* const next = automaton_.transitions.data();
        quint8* const reached = reached_.data();
        size_t state = 0;
        const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
        for (const char16_t* const stop = in + text.size(); in != stop; ++in) {
            // The state is an offset, so state 84 with the letter c, symbol 2, reads entry 86.
            // Marking every state without asking whether a keyword ends there keeps the loop free
            // of branches.
            state = next[state + symbols[*in]];
            reached[state] = 1;
        }
    }

    // Held by reference, so the automaton has to outlive the finder.
    const KeywordAutomaton& automaton_;
    // By state offset; only the entries of the states where keywords end are read (and cleared).
    std::vector<quint8> reached_;
    std::vector<int> scores_;
};

const QString& labelOfRow(int row)
{
    return row < 0 ? kOtherTopicLabel : topicCatalogue()[row].label;
}

// `items` grouped by their catalogue `rows` (one each, in the same order, -1 for none), ordered
// as topicClusters says.
QList<TopicCluster> clustered(const QList<MemoryItem>& items, const std::vector<int>& rows)
{
    QList<TopicCluster> clusters;
    // Slot 0 is for items without a topic, as row -1 is shifted by one. The slots hold positions
    // in the list and not pointers, because appending a cluster may move the others.
    std::vector<qsizetype> clusterOfRow(topicCatalogue().size() + 1, -1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        qsizetype& cluster = clusterOfRow[size_t(rows[i] + 1)];
        if (cluster < 0) {
            cluster = clusters.size();
            clusters.append(TopicCluster{labelOfRow(rows[i]), {}});
        }
        // Items keep their given order within a cluster, and a cluster exists only once it has an
        // item, so none is empty here.
        clusters[cluster].items.append(items[i]);
    }
    std::stable_sort(clusters.begin(), clusters.end(), [](const TopicCluster& a, const TopicCluster& b) {
        const bool aOther = a.label == kOtherTopicLabel;
        const bool bOther = b.label == kOtherTopicLabel;
        // Exactly one of the two is the group without a topic, and it goes last however large it
        // is.
        if (aOther != bOther)
            return bOther;
        if (a.items.size() != b.items.size())
            return a.items.size() > b.items.size();
        // Decides only between clusters of equal size, the more recently active one first. When
        // that is equal too, the stable sort keeps the order in which the topics first appeared.
        return a.latestAt() > b.latestAt();
    });
    return clusters;
}

}  // namespace

// Builds a finder for this one item; for several items topicClusters reuses one and saves the
// allocations.
QString topicLabel(const MemoryItem& item)
{
    return labelOfRow(TopicFinder().find(item.body).row);
}

QList<TopicCluster> topicClusters(const QList<MemoryItem>& items)
{
    TopicFinder finder;
    std::vector<int> rows;
    rows.reserve(size_t(items.size()));
    for (const MemoryItem& item : items)
        rows.push_back(finder.find(item.body).row);
    return clustered(items, rows);
}

// Gives for example "12 dictations, 3 notes", or an empty string for no items.
QString sourceSummary(const QList<MemoryItem>& items)
{
    std::map<int, qsizetype> counts;
    for (const MemoryItem& item : items)
        ++counts[int(item.sourceType)];
    QStringList lines;
    for (const auto& [type, count] : counts)
        lines << QString::number(count) + QLatin1Char(' ') + sourceNoun(Source(type), count == 1);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numbers are compared as text, so "10 notes" comes before "2 reminders".
    collator.setNumericMode(false);
    std::sort(lines.begin(), lines.end(), [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return lines.join(QStringLiteral(", "));
}

// The limit counts graphemes and leaves out the ellipsis, so a shortened line can be one longer
// than maxLength.
QString compactSingleLine(const QString& text, qsizetype maxLength)
{
    // ICU's white space, as the line's other rules see it: a no-break space or a line separator
    // is white space too.
    static const Regex whitespace(QStringLiteral("\\s+"));
    const QString single = whitespace.replace(text, QStringLiteral(" ")).trimmed();
    if (TextTools::graphemeCount(single) <= maxLength)
        return single;
    QString cut = TextTools::leadingGraphemes(single, maxLength);
    // Goes back to the last white space so that no word is cut: with a limit of 10, "hello
    // wonderful world" is first cut to "hello wond" and then gives "hello…". A text without white
    // space stays cut at the limit.
    for (qsizetype i = cut.size() - 1; i >= 0; --i) {
        if (cut.at(i).isSpace()) {
            const QString before = cut.left(i).trimmed();
            if (!before.isEmpty())
                cut = before;
            break;
        }
    }
    return cut + QStringLiteral("…");
}

// No value means the question is not an overview request. A request that finds no items still gets
// a result, with a message saying so and no references.
std::optional<AssistantLifeMemoryOverviewResult> build(const QString& question, const AssistantLifeMemoryOverviewSnapshot& snapshot, Date now,
                                                       const RelativeTime& relative)
{
    // Both forms are needed: the normalised one for the word lists, the typed one for a focus that
    // is shown to the user.
    const QString trimmed = question.trimmed();
    const QString q = normalizedForMatching(trimmed);
    if (q.isEmpty() || !asksForOverview(q))
        return std::nullopt;
    const std::optional<Source> source = requestedSource(q);
    const QString focus = topicFocus(trimmed);
    // Without a formatter the dates become empty text and the lines are written all the same.
    const auto when = [&relative, now](Date date) { return relative ? relative(date, now) : QString(); };

    // Each body is read once, for its topic label and for the focus's terms alike, as it is: its
    // normalised form is never written, and no second copy of a whole account (meeting
    // transcripts are long) passes through the processor's cache.
    const QList<MemoryItem> candidates = memoryItems(snapshot, source);
    // A focus can leave no terms, for example "test", which is a stop word. All items are then
    // covered, while the headline still names the focus.
    const QStringList terms = focus.isEmpty() ? QStringList() : significantTerms(focus);
    const std::optional<KeywordAutomaton> withTerms = terms.isEmpty() ? std::nullopt : std::make_optional<KeywordAutomaton>(terms);
    // Both choices are const lvalues, so the finder refers to the automaton itself and not to a
    // temporary copy. withTerms is declared first and so outlives the finder.
    TopicFinder finder(withTerms ? *withTerms : KeywordAutomaton::catalogue());
    struct Labelled {
        qsizetype index;
        int row;
    };
    // Entries hold an index into candidates, so filtering and sorting move small pairs and not
    // items. The indices stay valid because candidates is const.
    std::vector<Labelled> all;
    std::vector<Labelled> kept;
    all.reserve(size_t(candidates.size()));
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const TopicFinder::Found found = finder.find(candidates[i].body);
        all.push_back({i, found.row});
        if (terms.isEmpty())
            continue;
        // A term holds no space, so it is in "title body" exactly when it is in one of them.
        if (found.focusTerm || containsAny(terms, normalizedForMatching(candidates[i].title)))
            kept.push_back(all.back());
    }
    // Without a focus, or when no item mentions it, the overview covers every item.
    if (kept.empty())
        kept = std::move(all);
    // Runs after the fallback above, so it applies to the focused and the full selection alike. An
    // item without text could not serve as evidence.
    std::erase_if(kept, [&candidates](const Labelled& entry) { return QStringView(candidates[entry.index].body).trimmed().isEmpty(); });
    // Newest first, which the evidence below relies on; items with equal times keep the source
    // order of memoryItems.
    std::stable_sort(kept.begin(), kept.end(), [&candidates](const Labelled& a, const Labelled& b) {
        return candidates[a.index].timestamp > candidates[b.index].timestamp;
    });
    // Filled in one loop so that rows[i] belongs to items[i], which clustered requires.
    QList<MemoryItem> items;
    std::vector<int> rows;
    items.reserve(qsizetype(kept.size()));
    rows.reserve(kept.size());
    for (const Labelled& entry : kept) {
        items.append(candidates[entry.index]);
        rows.push_back(entry.row);
    }

    // Reached when there were no candidates for the source or those kept had blank bodies. A focus
    // that nothing mentions does not lead here by itself, since it has fallen back to all items.
    if (items.isEmpty()) {
        const QString label = source ? displayLabel(*source).toLower() : QStringLiteral("Ploxen activity");
        const QString message = focus.isEmpty()
                                    ? QStringLiteral("I could not find local ") + label + QStringLiteral(" yet.")
                                    : QStringLiteral("I could not find local ") + label + QStringLiteral(" about ") + quoted(focus) + QStringLiteral(" yet.");
        return AssistantLifeMemoryOverviewResult{message, {}};
    }

    const QList<TopicCluster> clusters = clustered(items, rows);
    // The clusters come sorted, so the first theme is the largest and the second becomes the
    // secondary signal.
    QList<TopicCluster> themes;
    for (const TopicCluster& cluster : clusters) {
        if (cluster.label != kOtherTopicLabel)
            themes.append(cluster);
    }
    // When nothing matched a topic, the group without one is the only cluster and is shown after
    // all.
    if (themes.isEmpty())
        themes = clusters;
    // The items are sorted, so these are the six newest of all topics, not six of the leading
    // theme.
    const QList<MemoryItem> evidence = items.mid(0, std::min<qsizetype>(6, items.size()));
    const SourceTexts texts = sourceTexts(source, snapshot);
    const bool dictationsOnly = source == Source::dictation;

    QStringList lines;
    lines << QStringLiteral("# ") + (focus.isEmpty() ? texts.headline : QStringLiteral("Ploxen Memory Checkpoint: ") + focus) << QString();
    if (themes.isEmpty()) {
        lines << QStringLiteral("No strong pattern yet. I need more local activity before I can summarize this reliably.");
    } else {
        const QString lead = !focus.isEmpty() ? QStringLiteral("For ") + quoted(focus) + QStringLiteral(", the strongest local signal is")
                             : dictationsOnly ? QStringLiteral("Your dictations mainly point to")
                                              : QStringLiteral("Your Ploxen activity mainly points to");
        QString summary = lead + QLatin1Char(' ') + themes.first().label.toLower();
        if (themes.size() >= 2)
            summary += QStringLiteral(". Secondary signal: ") + themes.at(1).label.toLower();
        lines << summary + QLatin1Char('.');
    }
    lines << QString() << QStringLiteral("## Key themes");
    // Six themes at most, with a line like "3 items, latest …, from 1 dictation, 2 notes".
    for (const TopicCluster& theme : themes.mid(0, std::min<qsizetype>(6, themes.size()))) {
        const qsizetype n = theme.items.size();
        lines << QStringLiteral("- **") + theme.label + QStringLiteral("**: ") + QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
                     + QStringLiteral(", latest ") + when(theme.latestAt()) + QStringLiteral(", from ") + sourceSummary(theme.items) + QLatin1Char('.');
    }
    lines << QString() << QStringLiteral("## What it means");
    if (themes.isEmpty()) {
        lines << QStringLiteral("- No strong pattern yet.");
    } else {
        const QString first = themes.first().label.toLower();
        lines << (!focus.isEmpty()    ? QStringLiteral("- This is the strongest local trail I found for ") + quoted(focus) + QLatin1Char('.')
                  : dictationsOnly ? QStringLiteral("- Your dictations are mainly circling ") + first + QLatin1Char('.')
                                   : QStringLiteral("- Your Ploxen activity is mainly circling ") + first + QLatin1Char('.'));
        if (themes.size() >= 2)
            lines << QStringLiteral("- Secondary thread: ") + themes.at(1).label.toLower() + QLatin1Char('.');
        lines << QStringLiteral("- ") + texts.scope;
    }
    lines << QString() << QStringLiteral("## Recent evidence");
    for (const MemoryItem& item : evidence)
        lines << QStringLiteral("- **") + displayLabel(item.sourceType) + QStringLiteral(", ") + when(item.timestamp) + QStringLiteral("**: ")
                     + compactSingleLine(item.body, 170);
    lines << QString() << QStringLiteral("## Coverage");
    lines << texts.countText + QStringLiteral(". Words tracked: ") + snapshot.totalWordsLabel + QStringLiteral(". Time saved: ") + snapshot.timeSavedLabel
                 + QStringLiteral(". ") + texts.scope;

    AssistantLifeMemoryOverviewResult result;
    result.message = lines.join(QLatin1Char('\n'));
    // References follow the order of the evidence lines and cover the same items, so the two can
    // be matched by position. Their snippets may run longer, 220 graphemes against 170.
    for (const MemoryItem& item : evidence) {
        AssistantSourceReference reference;
        reference.sourceType = item.sourceType;
        reference.title = item.title;
        reference.timestamp = item.timestamp;
        reference.sourceRef = item.sourceRef;
        reference.snippet = compactSingleLine(item.body, 220);
        result.sourceRefs.append(reference);
    }
    return result;
}

}  // namespace ploxen::AssistantLifeMemoryOverviewBuilder
