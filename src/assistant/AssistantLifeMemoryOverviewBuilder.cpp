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
#include <cmath>
#include <map>
#include <vector>

namespace ploxen::AssistantLifeMemoryOverviewBuilder {

namespace {

using Source = AssistantKnowledgeSourceType;

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* word : list)
        out << QString::fromUtf8(word);
    return out;
}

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
                                           "interactions", "tuskel", "assistant", "meetings", "meeting", "timers", "work timer", "reminders",
                                           "erinnerungen"});
    return list;
}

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

const QStringList& allWords()
{
    static const QStringList list = words({"all", "everything", "interactions", "activity", "tuskel", "usage", "checkpoint", "overview"});
    return list;
}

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

const QStringList& genericFocusPhrases()
{
    static const QStringList list = words({"my dictations", "my dictation", "dictations", "dictation", "all topics", "topics", "over time",
                                           "meine diktate", "meine diktierung", "diktate", "diktierung", "alle themen", "themen"});
    return list;
}

struct TopicRow {
    QString label;
    QStringList keywords;
};

const QList<TopicRow>& topicCatalogue()
{
    static const QList<TopicRow> rows{
        {QStringLiteral("Cloud dictation and formatting"),
         words({"cloud", "groq", "openai", "post processing", "postprocessing", "formatting", "formatierung", "transcription", "transkription",
                "dictation", "diktierung"})},
        {QStringLiteral("Tuskel assistant and agent"),
         words({"agent", "assistant", "tuskel", "dozuveer", "voice control", "fn option", "setup", "open dozuve", "opencode"})},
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

QString refOf(const char* prefix, const QUuid& id)
{
    return QString::fromLatin1(prefix) + id.toString(QUuid::WithoutBraces).toUpper();
}

const QString kHeartbeatSource = QStringLiteral("assistant_heartbeat");

struct SourceTexts {
    QString headline;
    QString countText;
    QString scope;
};

SourceTexts sourceTexts(std::optional<Source> source, const AssistantLifeMemoryOverviewSnapshot& s)
{
    const auto count = [](qsizetype n, const char* noun) { return QString::number(n) + QString::fromUtf8(noun); };
    if (!source)
        return {QStringLiteral("Tuskel Activity Checkpoint"),
                QStringList{count(s.dictations.size(), " dictations"), count(s.notes.size(), " notes"), count(s.reminders.size(), " reminders"),
                            count(s.meetings.size(), " meetings"), count(s.workTimers.size(), " work timers"),
                            count(s.research.size(), " research entries"), count(s.events.size(), " assistant events")}
                    .join(QStringLiteral(", ")),
                QStringLiteral("I used local Tuskel data only: history, notes, research, timers, meetings, reminders, and assistant events.")};
    switch (*source) {
    case Source::note:
        return {QStringLiteral("Notes Checkpoint"), count(s.notes.size(), " notes reviewed"), QStringLiteral("I used local Tuskel notes only.")};
    case Source::reminder:
        return {QStringLiteral("Reminders Checkpoint"), count(s.reminders.size(), " reminders reviewed"),
                QStringLiteral("I used local Tuskel reminders only.")};
    case Source::dictation:
        return {QStringLiteral("Dictation Topics Checkpoint"), count(s.dictations.size(), " dictations reviewed"),
                QStringLiteral("I used local Tuskel dictation history only.")};
    case Source::meeting:
        return {QStringLiteral("Meetings Checkpoint"), count(s.meetings.size(), " meetings reviewed"),
                QStringLiteral("I used local Tuskel meeting history only.")};
    case Source::workTimer:
        return {QStringLiteral("Work Timer Checkpoint"), count(s.workTimers.size(), " work timers reviewed"),
                QStringLiteral("I used local Tuskel work timer history only.")};
    case Source::research:
        return {QStringLiteral("Research Checkpoint"), count(s.research.size(), " research entries reviewed"),
                QStringLiteral("I used local Tuskel research history only.")};
    default:
        // The wording never requests the other sources.
        return sourceTexts(std::nullopt, s);
    }
}

std::optional<Source> requestedSource(const QString& q)
{
    const bool note = containsAny(noteWords(), q);
    const bool research = containsAny(researchWords(), q);
    const bool meeting = containsAny(meetingWords(), q);
    const bool timer = containsAny(timerWords(), q);
    const bool reminder = containsAny(reminderWords(), q);
    if (containsAny(dictationWords(), q) && !(note || research || meeting || timer || reminder))
        return Source::dictation;
    if (containsAny(allWords(), q))
        return std::nullopt;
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

bool asksForOverview(const QString& q)
{
    if (q.contains(QLatin1String("summarize this")) || q.contains(QLatin1String("summarise this")))
        return containsAny(subjectWords(), q) && !q.contains(QLatin1String("text"));
    return containsAny(overviewWords(), q) && containsAny(subjectWords(), q);
}

QString topicFocus(const QString& trimmedQuestion)
{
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

QString normalizedForMatching(const QString& text)
{
    // An overview normalises every item's body, meeting transcripts included, so the common case
    // stays cheap: below U+0250 a character lower-cases and folds on its own, through a table made
    // once from the full form; any other text takes the full form.
    // Each entry: the folded character when it is kept, `dropped` when it only separates words,
    // 0 when the character needs the full form.
    constexpr char16_t dropped = 1;
    static const std::array<char16_t, 0x250> single = [] {
        std::array<char16_t, 0x250> table{};
        for (char16_t c = 1; c < table.size(); ++c) {
            const QString one = withoutDiacritics(QString(QChar(c)).toLower());
            if (one.size() != 1)
                continue;
            const char16_t f = one.at(0).unicode();
            const bool kept = (f >= u'a' && f <= u'z') || (f >= u'0' && f <= u'9') || f == u'ä' || f == u'ö' || f == u'ü' || f == u'ß';
            table[c] = kept ? f : dropped;
        }
        return table;
    }();
    // Written straight into a buffer of the text's size (the result is never longer): appending
    // character by character cost as much as the folding itself.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* end = begin;
    bool gap = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= single.size() || single[u] == 0)
            return AgentVoiceControlPlanner::normalized(text);
        const char16_t f = single[u];
        if (f == dropped) {
            gap = true;
            continue;
        }
        if (gap && end != begin)
            *end++ = u' ';
        gap = false;
        *end++ = f;
    }
    out.truncate(end - begin);
    return out;
}

bool containsAny(const QStringList& needles, const QString& text)
{
    return std::any_of(needles.cbegin(), needles.cend(), [&text](const QString& needle) { return text.contains(needle); });
}

QList<MemoryItem> memoryItems(const AssistantLifeMemoryOverviewSnapshot& s, std::optional<AssistantKnowledgeSourceType> requested)
{
    QList<MemoryItem> items;
    const auto walks = [&requested](Source type) { return !requested || *requested == type; };
    const auto front = [](const auto& list, qsizetype cap) { return list.mid(0, std::min<qsizetype>(cap, list.size())); };
    if (walks(Source::dictation)) {
        for (const HistoryEntry& entry : front(s.dictations, 240)) {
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
        for (const ReminderEntry& reminder : front(s.reminders, 120))
            items.append(MemoryItem{Source::reminder, QStringLiteral("Reminder"),
                          reminder.text + QStringLiteral(" (") + (reminder.isDone ? QStringLiteral("done") : QStringLiteral("open")) + QLatin1Char(')'),
                          reminder.createdAt, refOf("reminder:", reminder.id)});
    }
    if (walks(Source::meeting)) {
        for (const MeetingSession& meeting : front(s.meetings, 80))
            items.append(MemoryItem{Source::meeting, QStringLiteral("Meeting"),
                          meeting.summary && !meeting.summary->isEmpty() ? *meeting.summary : meeting.transcript, meeting.timestamp,
                          refOf("meeting:", meeting.id)});
    }
    if (walks(Source::workTimer)) {
        for (const WorkTimerSession& session : front(s.workTimers, 120)) {
            // A damaged record's seconds read as none rather than an undefined number.
            const qint64 minutes = std::isfinite(session.elapsedSeconds) ? qint64(std::trunc(session.elapsedSeconds / 60.0)) : 0;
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
    if (!requested) {
        for (const AssistantMemoryEvent& event : front(s.events, 120)) {
            // The check-ins report on the data; they are no activity of the user's.
            if (event.source != kHeartbeatSource)
                items.append(MemoryItem{Source::assistantEvent, event.title, event.body, event.createdAt, refOf("event:", event.id)});
        }
    }
    return items;
}

QString cleanupTopicFocus(const QString& focus)
{
    static const Regex sourcePhrase(QStringLiteral("(?i)\\b(?:from|in|inside)\\s+my\\s+(?:dictations|notes|tuskel)\\b.*$"));
    static const Regex timePhrase(QStringLiteral("(?i)\\b(?:over time|across time|ueber die zeit|über die zeit)\\b"));
    static const Regex whitespace(QStringLiteral("\\s+"));
    QString cleaned = timePhrase.replace(sourcePhrase.replace(focus, QString()), QString());
    cleaned = whitespace.replace(AgentVoiceControlPlanner::trimmedSpaceAndPunctuation(cleaned), QStringLiteral(" "));
    if (TextTools::graphemeCount(cleaned) < 3 || genericFocusPhrases().contains(normalizedForMatching(cleaned)))
        return {};
    return cleaned;
}

QStringList significantTerms(const QString& text)
{
    const QString normalized = normalizedForMatching(text);
    QHash<QString, int> counts;
    QString word;
    const auto finish = [&] {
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
    finish();
    QStringList terms = counts.keys();
    std::sort(terms.begin(), terms.end(), [&counts](const QString& a, const QString& b) {
        if (counts.value(a) != counts.value(b))
            return counts.value(a) > counts.value(b);
        return a < b;
    });
    return terms;
}

QString topicLabel(const MemoryItem& item)
{
    // Every catalogue keyword is looked for in one pass over the body (an Aho-Corasick automaton
    // over the normalised alphabet), not one search per keyword: meeting transcripts are long.
    struct Automaton {
        enum { kSymbols = 41 };
        struct Node {
            std::array<int, kSymbols> next;
            int fail = 0;
            std::vector<int> found;  // keyword ids ending here, suffixes included
        };
        std::vector<Node> nodes;
        std::vector<int> rowOf;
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
            case u' ': return 40;
            default: return -1;
            }
        }
        Automaton()
        {
            nodes.push_back(Node{});
            nodes[0].next.fill(-1);
            const QList<TopicRow>& rows = topicCatalogue();
            for (qsizetype row = 0; row < rows.size(); ++row) {
                for (const QString& keyword : rows[row].keywords) {
                    int state = 0;
                    bool usable = true;
                    for (const QChar c : keyword) {
                        const int s = symbol(c.unicode());
                        if (s < 0) {
                            usable = false;
                            break;
                        }
                        if (nodes[state].next[s] < 0) {
                            nodes[state].next[s] = int(nodes.size());
                            nodes.push_back(Node{});
                            nodes.back().next.fill(-1);
                        }
                        state = nodes[state].next[s];
                    }
                    if (usable) {
                        nodes[state].found.push_back(int(rowOf.size()));
                        rowOf.push_back(int(row));
                    }
                }
            }
            std::vector<int> queue;
            for (int& child : nodes[0].next) {
                if (child < 0) {
                    child = 0;
                } else {
                    nodes[child].fail = 0;
                    queue.push_back(child);
                }
            }
            for (size_t head = 0; head < queue.size(); ++head) {
                const int state = queue[head];
                const Node& failNode = nodes[nodes[state].fail];
                nodes[state].found.insert(nodes[state].found.end(), failNode.found.begin(), failNode.found.end());
                for (int s = 0; s < kSymbols; ++s) {
                    const int child = nodes[state].next[s];
                    if (child < 0) {
                        nodes[state].next[s] = nodes[nodes[state].fail].next[s];
                    } else {
                        nodes[child].fail = nodes[nodes[state].fail].next[s];
                        queue.push_back(child);
                    }
                }
            }
        }
    };
    static const Automaton automaton;
    std::vector<bool> seen(automaton.rowOf.size(), false);
    int state = 0;
    for (const QChar c : normalizedForMatching(item.body)) {
        const int s = Automaton::symbol(c.unicode());
        state = s < 0 ? 0 : automaton.nodes[state].next[s];
        for (const int keyword : automaton.nodes[state].found)
            seen[keyword] = true;
    }
    std::vector<int> scores(topicCatalogue().size(), 0);
    for (size_t keyword = 0; keyword < seen.size(); ++keyword) {
        if (seen[keyword])
            ++scores[automaton.rowOf[keyword]];
    }
    int best = -1;
    for (int row = 0; row < int(scores.size()); ++row) {
        if (scores[row] > 0 && (best < 0 || scores[row] > scores[best]))
            best = row;
    }
    return best < 0 ? kOtherTopicLabel : topicCatalogue()[best].label;
}

QList<TopicCluster> topicClusters(const QList<MemoryItem>& items)
{
    QList<TopicCluster> clusters;
    QHash<QString, qsizetype> indexOf;
    for (const MemoryItem& item : items) {
        const QString label = topicLabel(item);
        auto found = indexOf.constFind(label);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(label, clusters.size());
            clusters.append(TopicCluster{label, {}});
        }
        clusters[*found].items.append(item);
    }
    std::stable_sort(clusters.begin(), clusters.end(), [](const TopicCluster& a, const TopicCluster& b) {
        const bool aOther = a.label == kOtherTopicLabel;
        const bool bOther = b.label == kOtherTopicLabel;
        if (aOther != bOther)
            return bOther;
        if (a.items.size() != b.items.size())
            return a.items.size() > b.items.size();
        return a.latestAt() > b.latestAt();
    });
    return clusters;
}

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
    collator.setNumericMode(false);
    std::sort(lines.begin(), lines.end(), [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return lines.join(QStringLiteral(", "));
}

QString compactSingleLine(const QString& text, qsizetype maxLength)
{
    // ICU's white space, as the line's other rules see it: a no-break space or a line separator
    // is white space too.
    static const Regex whitespace(QStringLiteral("\\s+"));
    const QString single = whitespace.replace(text, QStringLiteral(" ")).trimmed();
    if (TextTools::graphemeCount(single) <= maxLength)
        return single;
    QString cut = TextTools::leadingGraphemes(single, maxLength);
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

std::optional<AssistantLifeMemoryOverviewResult> build(const QString& question, const AssistantLifeMemoryOverviewSnapshot& snapshot, Date now,
                                                       const RelativeTime& relative)
{
    const QString trimmed = question.trimmed();
    const QString q = normalizedForMatching(trimmed);
    if (q.isEmpty() || !asksForOverview(q))
        return std::nullopt;
    const std::optional<Source> source = requestedSource(q);
    const QString focus = topicFocus(trimmed);
    const auto when = [&relative, now](Date date) { return relative ? relative(date, now) : QString(); };

    QList<MemoryItem> items = memoryItems(snapshot, source);
    if (!focus.isEmpty()) {
        const QStringList terms = significantTerms(focus);
        if (!terms.isEmpty()) {
            QList<MemoryItem> matching;
            for (const MemoryItem& item : items) {
                if (containsAny(terms, normalizedForMatching(item.title + QLatin1Char(' ') + item.body)))
                    matching.append(item);
            }
            if (!matching.isEmpty())
                items = matching;
        }
    }
    items.removeIf([](const MemoryItem& item) { return item.body.trimmed().isEmpty(); });
    std::stable_sort(items.begin(), items.end(), [](const MemoryItem& a, const MemoryItem& b) { return a.timestamp > b.timestamp; });

    if (items.isEmpty()) {
        const QString label = source ? displayLabel(*source).toLower() : QStringLiteral("Tuskel activity");
        const QString message = focus.isEmpty()
                                    ? QStringLiteral("I could not find local ") + label + QStringLiteral(" yet.")
                                    : QStringLiteral("I could not find local ") + label + QStringLiteral(" about ") + quoted(focus) + QStringLiteral(" yet.");
        return AssistantLifeMemoryOverviewResult{message, {}};
    }

    const QList<TopicCluster> clusters = topicClusters(items);
    QList<TopicCluster> themes;
    for (const TopicCluster& cluster : clusters) {
        if (cluster.label != kOtherTopicLabel)
            themes.append(cluster);
    }
    if (themes.isEmpty())
        themes = clusters;
    const QList<MemoryItem> evidence = items.mid(0, std::min<qsizetype>(6, items.size()));
    const SourceTexts texts = sourceTexts(source, snapshot);
    const bool dictationsOnly = source == Source::dictation;

    QStringList lines;
    lines << QStringLiteral("# ") + (focus.isEmpty() ? texts.headline : QStringLiteral("Tuskel Memory Checkpoint: ") + focus) << QString();
    if (themes.isEmpty()) {
        lines << QStringLiteral("No strong pattern yet. I need more local activity before I can summarize this reliably.");
    } else {
        const QString lead = !focus.isEmpty() ? QStringLiteral("For ") + quoted(focus) + QStringLiteral(", the strongest local signal is")
                             : dictationsOnly ? QStringLiteral("Your dictations mainly point to")
                                              : QStringLiteral("Your Tuskel activity mainly points to");
        QString summary = lead + QLatin1Char(' ') + themes.first().label.toLower();
        if (themes.size() >= 2)
            summary += QStringLiteral(". Secondary signal: ") + themes.at(1).label.toLower();
        lines << summary + QLatin1Char('.');
    }
    lines << QString() << QStringLiteral("## Key themes");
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
                                   : QStringLiteral("- Your Tuskel activity is mainly circling ") + first + QLatin1Char('.'));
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
