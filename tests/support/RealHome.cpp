/*
 * Seeds an account's data straight into the files that the next launch starts from.
 * prepareRealHome signs in first, because the user's id names the defaults file, then builds the
 * records from loop indices and one shared time and merges them as typed JSON entries into that
 * file. The chat takes another way: writeAccountChat runs an AssistantMemoryStore, which writes
 * its own file under the data folder. Both ways write while the application is stopped, which is
 * how signIn leaves it. The homes kept by signedInHomes are the state that calls share.
 */
#include "support/RealHome.h"

#include "assistant/AssistantMemoryStore.h"
#include "meetings/MeetingRecordingViewModel.h"
#include "research/ResearchHistoryStore.h"
#include "records/HistoryEntry.h"
#include "records/MeetingSession.h"
#include "records/NoteEntry.h"
#include "records/ReminderEntry.h"
#include "records/TimerRecords.h"
#include "settings/AccountDataScope.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/StoredCollectionCoding.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace ploxen::test {

namespace {

// realHomeDictation picks from these by position, so reordering, adding or removing a phrase
// changes the text of most dictations. The strings hold UTF-8 and are decoded with fromUtf8.
const char* const kPhrases[] = {
    "Send the quarterly report to Maria before Friday and copy the finance team.",
    "Können wir das Meeting auf Donnerstag um zehn Uhr verschieben?",
    "明天下午三点在会议室讨论新产品的发布计划。",
    "来週の月曜日までに資料を準備してください。",
    "Great work on the launch today 🎉 the whole team did amazing 🙏",
    "Note: buy oat milk, coffee beans and batteries for the remote",
    "Notiz: Zahnarzttermin am Dienstag bestätigen",
    "Translation: Where is the nearest train station?",
    "Remind the design team that the review moved to Wednesday afternoon.",
    "The deployment finished without errors; latency is down by twelve percent.",
};

// Wraps raw bytes as one typed entry of a defaults file. JSON strings cannot carry arbitrary
// bytes, so the value is Base64: the two bytes of an empty array, "[]", become {"type": "data",
// "value": "W10="}.
QJsonObject typedData(const QByteArray& bytes)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("data")}, {QStringLiteral("value"), QString::fromLatin1(bytes.toBase64())}};
}

// The home as the launch that signs in leaves it, kept once per test process for each address:
// that launch is the same for every test that wants a signed-in home, so the later ones start from
// a copy of it (with the backend's accounts, and the keyring that holds the session) and launch
// only the application they check, on a home and a backend of their own.
struct SignedInHome {
    // Removed from disk when this object is destroyed, so the copy lasts only as long as its entry
    // in signedInHomes.
    QTemporaryDir folder;
    QUuid user;
    // Shared and const: a later test hands these accounts to its own backend and cannot change
    // them through this pointer.
    std::shared_ptr<const FakeSupabaseBackend::Accounts> accounts;
};

// A null pointer under an address means that no home is kept for it yet. The map has no lock, so
// tests of one process have to use it from one thread at a time.
std::map<QString, std::unique_ptr<SignedInHome>>& signedInHomes()
{
    static std::map<QString, std::unique_ptr<SignedInHome>> homes;
    return homes;
}

// The signed-in user's id, or none with `desktop.error()` saying why.
std::optional<QUuid> signIn(PloxenOnDesktop& desktop, const QString& email)
{
    // The lookup inserts a null entry for a new address. The reference stays valid while other
    // addresses are added, as std::map does not move its elements, so the entry can be filled in
    // at the end. A sign-in that fails on the way leaves it null, and the next call starts over.
    std::unique_ptr<SignedInHome>& kept = signedInHomes()[email];
    if (kept) {
        // The keyring reads the copied session when it starts, in prepareSignIn.
        if (!desktop.copyHomeFrom(kept->folder.path()) || !desktop.completeOnboarding() || !desktop.prepareSignIn())
            return std::nullopt;
        // This desktop has a backend of its own, which has to be given the accounts that the
        // copied session belongs to.
        desktop.backend().takeOverAccounts(*kept->accounts);
        return kept->user;
    }
    // No home is kept for this address, so the whole sign-in runs once. The account is added to
    // the backend before the launch, as desktop.signIn() needs it there.
    if (!desktop.prepareSignIn())
        return std::nullopt;
    desktop.backend().setSocialProviders(true, false);
    const auto user = desktop.backend().addUser(email, QStringLiteral("correct horse"));
    // The first launch signs in; the session stays in the Secret Service for the next one.
    if (!desktop.completeOnboarding() || !desktop.startPloxen() || !desktop.signIn() || !desktop.stopPloxen())
        return std::nullopt;
    // Copied only after stopPloxen, so that the folder holds what a finished launch left. Keeping
    // the copy is optional: if the temporary folder or the copying fails, this test still has its
    // signed-in home, the entry stays null and the next test signs in the long way again.
    auto made = std::make_unique<SignedInHome>();
    if (made->folder.isValid() && desktop.copyHomeTo(made->folder.path())) {
        made->user = user.id;
        made->accounts = desktop.backend().accounts();
        kept = std::move(made);
    }
    return user.id;
}

// A conversation: questions, long replies with code, Chinese and emoji, an agent's found files.
void writeRealHomeChats(AssistantMemoryStore& store)
{
    // Questions and replies alternate in the order of these calls. Nothing is flushed here;
    // writeAccountChat does that once its callback returns.
    store.appendUserMessage(QStringLiteral("How do I read a CSV file in Python and sum one column?"));
    store.appendAssistantMessage(AssistantReply{
        .content = QStringLiteral("Use the **csv** module from the standard library:\n\n```python\nimport csv\n\ntotal = 0\n"
                                  "with open(\"sales.csv\", newline=\"\") as f:\n    for row in csv.DictReader(f):\n"
                                  "        total += float(row[\"amount\"])\nprint(total)\n```\n\n"
                                  "- `DictReader` maps each row to the header names\n- `newline=\"\"` keeps line endings as written\n\n"
                                  "For large files, **pandas** reads and sums in one line: `pd.read_csv(\"sales.csv\")[\"amount\"].sum()`.")});
    store.appendUserMessage(QStringLiteral("把这个翻译成中文：the meeting moved to Thursday 🎉"));
    store.appendAssistantMessage(AssistantReply{.content = QStringLiteral("会议改到星期四了 🎉\n\n如果需要，我可以帮你通知团队。")});
    store.appendUserMessage(QStringLiteral("Find my invoices from March"));
    // The reply is given twice, as plain content and as the payload that carries the file groups,
    // with the same Markdown in both.
    AssistantAgentRenderPayload found;
    found.query = QStringLiteral("Find my invoices from March");
    found.markdown = QStringLiteral("I found **3 invoices** from March in your Downloads folder. The largest is from *Lisbon Rentals*.");
    AssistantAgentFileGroupPayload group;
    group.title = QStringLiteral("Invoices");
    group.subtitle = QStringLiteral("In Downloads");
    // The counts have to agree: 3 entries are listed below and truncatedCount says 2 more are left
    // out, which makes 5. The combined size covers all five: the listed ones take 3 × 412,000 =
    // 1,236,000 of the 1,840,000.
    group.totalCount = 5;
    group.combinedSize = 1'840'000;
    for (const char* name : {"invoice-2026-03-02.pdf", "invoice-2026-03-14.pdf", "Lisbon Rentals – March.pdf"}) {
        AssistantAgentFileEntryPayload entry;
        // The last name contains an en dash, so the names are decoded as UTF-8.
        entry.name = QString::fromUtf8(name);
        entry.path = QStringLiteral("/home/ada/Downloads/") + entry.name;
        entry.size = 412'000;
        group.items.append(entry);
    }
    group.truncatedCount = 2;
    found.fileGroups = {group};
    store.appendAssistantMessage(AssistantReply{.content = found.markdown, .agentPayload = found});
    // The reply's lines break with line separators, so it is no Markdown: the chat parses its
    // steps and key points into the card of rows.
    store.appendUserMessage(QStringLiteral("What should I do before Friday's review?"));
    store.appendAssistantMessage(AssistantReply{
        .content = QStringLiteral("Still open for the review:\u2028"
                                  "1. Task: send the slides to Priya\u2028"
                                  "2. Book the small meeting room for 10:30\u2028"
                                  "- Note: the budget numbers changed on Tuesday\u2028"
                                  "- Set a reminder to take the handouts along in 45 minutes\u2028"
                                  "- Everyone gets the agenda by Thursday evening")});
}

}  // namespace

bool writeAccountChat(PloxenOnDesktop& desktop, const QUuid& user, const std::function<void(AssistantMemoryStore&)>& write)
{
    const QString base = QDir(desktop.environment().value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Ploxen"));
    // The scope gets an in-memory domain, so choosing the account here touches no defaults file of
    // the home.
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    // Has to come before the store is made and before the folder is looked up below: both go by
    // the scope's current account.
    scope.transition(user);
    VirtualTime time;
    // With virtual time and a manual queue no save runs on another thread or after a real delay;
    // it runs when this function drives it.
    ManualSerialQueue& queue = time.queue(QStringLiteral("account-chat"));
    AssistantMemoryStore store({.scope = scope, .baseFolder = base, .saveQueue = queue, .scheduler = time.scheduler()});
    write(store);
    // Flushing alone is not enough: the save queue is manual, so what is queued on it runs only in
    // runUntilIdle. The file is looked for after both.
    store.flush();
    queue.runUntilIdle();
    const std::optional<QString> folder = AccountDataScope::directory(base, scope.current());
    return folder && QFileInfo::exists(QDir(*folder).filePath(AssistantMemoryStore::kFileName));
}

// Depends on nothing but the index, so a test can work out which text to expect without reading
// the home. The index must not be negative, as it is used in a remainder that selects the phrase.
QString realHomeDictation(int index)
{
    const int count = int(std::size(kPhrases));
    QString text = QString::fromUtf8(kPhrases[index % count]);
    // Every 23rd dictation is a failed one, starting at index 11: 11, 34, 57 and so on, 13 among
    // the default 300. Returning here leaves out the suffix, so all of them share one text.
    if (index % 23 == 11)
        return HistoryEntry::failurePlaceholderText(QStringLiteral("The recognizer stopped responding."));
    // The first round uses the phrases as they are; later rounds add their number, so that texts
    // stay distinct. With 10 phrases, index 5 is the plain sixth phrase and index 25 is the same
    // one followed by " (2)".
    if (index >= count)
        text += QStringLiteral(" (%1)").arg(index / count);
    return text;
}

bool prepareRealHome(PloxenOnDesktop& desktop, const RealHome& home)
{
    const std::optional<QUuid> user = signIn(desktop, home.email);
    if (!user)
        return false;

    // Taken once, so that all times below are offsets from the same instant and keep their order
    // however long the preparation takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<HistoryEntry> history;
    qint64 words = 0;
    // The offsets grow by 4 h 10 min from one entry to the next, or by 3 h where i % 7 wraps:
    // entry 6 lies 25 h back and entry 7 lies 28 h back. The list therefore stays strictly newest
    // first, and the last of 300 is almost 50 days old.
    for (int i = 0; i < home.dictations; ++i) {
        const QString text = realHomeDictation(i);
        HistoryEntry::Init init;
        init.text = text;
        // Spread over two months, several a day, newest first.
        init.timestamp = Date::fromDateTime(now.addSecs(-qint64(i) * 4 * 3600 - (i % 7) * 600));
        // The remainders below have different periods, so the properties mix: local or cloud, raw
        // text and a processing record turn up together in some entries and apart in others.
        init.latencyMs = 400 + (i % 9) * 80;
        init.isLocal = i % 3 != 0;
        init.recordingDurationSeconds = 2.5 + (i % 11);
        if (i % 4 == 1)
            init.rawText = QStringLiteral("um ") + text.toLower();
        if (i % 5 == 2)
            init.processingRecord = DictationProcessingRecord::make({.backend = init.isLocal ? QStringLiteral("local") : QStringLiteral("cloud")});
        // Asks the entry itself whether the text marks a failure instead of repeating the index
        // rule of realHomeDictation, so the two cannot drift apart. The new id refers to no audio
        // file, since none is written here.
        if (HistoryEntry::make({.text = text}).isFailurePlaceholder())
            init.audioFileId = QUuid::createUuid();  // its recording is no longer kept
        const HistoryEntry entry = HistoryEntry::make(init);
        // Added up from the entries' own counts and stored as the total at the end, so the total
        // matches the history.
        words += entry.wordCount;
        history.append(entry);
    }
    QList<MeetingSession> meetings;
    // Newest first again: the default three lie 1, 3 and 5 days back and last 1800, 2237 and 2674
    // seconds.
    for (int i = 0; i < home.meetings; ++i) {
        MeetingSession meeting{.transcript = QStringLiteral("Okay, let's start. First the roadmap, then hiring, then the offsite."),
                               .timestamp = Date::fromDateTime(now.addDays(-2 * i - 1)),
                               .duration = 1800 + 437 * i};
        // Even meetings get a structured summary with key points, odd ones a single line of
        // summary, so two meetings are enough to have both kinds.
        if (i % 2 == 0) {
            // Written as a model writes despite being asked not to: Markdown in every field.
            meeting.summaryDocument = MeetingSummaryDocument::make({
                .title = i == 0 ? QStringLiteral("Weekly product sync") : QStringLiteral("Quartalsplanung 第二季度"),
                .overview = QStringLiteral("## Summary\nThe team agreed to ship the **beta** on the 14th. Hiring stays *frozen* until June. "
                                           "The offsite moves to [Lisbon](https://example.org/lisbon)."),
                .keyPointSections = {MeetingBulletSection::make(
                    {.title = QStringLiteral("### Roadmap"),
                     .items = {MeetingBulletItem::make({.headline = QStringLiteral("**Beta** ships on the 14th"),
                                                        .detail = QStringLiteral("Release notes go in `CHANGELOG.md`")}),
                               MeetingBulletItem::make({.headline = QStringLiteral("1. Hiring frozen until _June_")})}})},
                .actionItems = {MeetingActionItem::make({.headline = QStringLiteral("- Book the **venue** in Lisbon"),
                                                         .detail = QStringLiteral("* compare two hotels"),
                                                         .owner = QStringLiteral("__Ana__"),
                                                         .priority = MeetingActionPriority::high})},
                .decisions = {MeetingBulletItem::make({.headline = QStringLiteral("Offsite moves to [Lisbon](https://example.org/lisbon)")})},
            });
            meeting.keyPoints = QStringLiteral("- Beta ships on the 14th\n- Hiring frozen until June\n- Offsite in Lisbon");
        } else {
            meeting.summary = QStringLiteral("Short check-in; nothing decided.");
        }
        meetings.append(meeting);
    }

    const QStringList noteTexts{
        QStringLiteral("Buy oat milk, eggs and a loaf of sourdough"),
        QStringLiteral("Call Ana about the Lisbon offsite and book the flights before Friday. She wants the hotel near the river, "
                       "walking distance to the venue, with breakfast included and a late check-out on Sunday if they can."),
        QStringLiteral("会议记录：第二季度计划需要在周五之前完成，请提醒团队准备预算。"),
        QStringLiteral("明日の買い物：牛乳、卵、パン"),
        QStringLiteral("Ideas for the garden 🌱🌻 — raised beds, a rain barrel and tomatoes 🍅"),
        QStringLiteral("Quarterly report draft\n\n### Quick Context\n- captured from Firefox"),
        QStringLiteral("Sourdough: feed the starter, mix, fold every 30 minutes, shape, proof overnight, bake at 250 °C"),
        QStringLiteral("Remember: the spare key is with Jonas")};
    QList<NoteEntry> notes;
    // Sections are dealt out in turn, so every section has a note as soon as there are at least as
    // many notes as sections.
    const QList<NoteSection> sections = allNoteSections();
    for (int i = 0; i < home.notes; ++i) {
        NoteEntry note{.createdAt = Date::fromDateTime(now.addSecs(-qint64(i) * 5400)),
                       .text = noteTexts[i % noteTexts.size()],
                       .section = sections[i % sections.size()]};
        // Indices 4, 13, 22 and 31 of the default 40. The name has to match the drawer that starts
        // the list below.
        if (i % 9 == 4)
            note.customCategoryName = QStringLiteral("Recipes");
        // The first task is done in notes 0, 6, 12 and open in notes 3, 9, 15; the second is open
        // in all of them.
        if (i % 3 == 0)
            note.tasks = {NoteTaskItem{.text = QStringLiteral("Check the list"), .isDone = i % 2 == 0},
                          NoteTaskItem{.text = QStringLiteral("Send a message to Ana")}};
        if (i % 4 == 1)
            note.tags = {NoteEnrichmentTag{.type = NoteEnrichmentTagType::link, .label = QStringLiteral("example.org"),
                                           .url = QStringLiteral("https://example.org")}};
        notes.append(note);
    }
    // "Recipes" comes first because notes above use it. The others keep their given order and are
    // added once: asking for "Work" and "Recipes" gives "Recipes", "Work".
    QStringList drawers{QStringLiteral("Recipes")};
    for (const QString& drawer : home.drawers)
        if (!drawers.contains(drawer))
            drawers.append(drawer);
    // These notes share one time, an hour back, between the first note above (now) and the second
    // (90 minutes back). They still go at the end, so the list as a whole is not sorted by time.
    for (const auto& [text, drawer] : home.drawerNotes) {
        notes.append(NoteEntry::make({.createdAt = Date::fromDateTime(now.addSecs(-3600)), .text = text, .customCategoryName = drawer}));
        // A drawer named only by a note is added too, so no note refers to a drawer missing from
        // the list.
        if (!drawers.contains(drawer))
            drawers.append(drawer);
    }
    // None is due yet: a reminder due at launch would put its alert over every page checked.
    QList<ReminderEntry> reminders;
    if (home.reminders) {
        const Date at = Date::fromDateTime(now);
        reminders = {ReminderEntry{.text = QStringLiteral("Send the quarterly report"), .dueAt = at.addingSeconds(25 * 60)},
                     ReminderEntry{.text = QStringLiteral("Stretch and drink water 💧"), .dueAt = at.addingSeconds(50 * 60),
                                   .recurrence = ReminderRecurrence::make(60)},
                     ReminderEntry{.text = QStringLiteral("给妈妈打电话"), .dueAt = at.addingSeconds(2 * 86400)},
                     ReminderEntry{.text = QStringLiteral("Water the plants"), .dueAt = at.addingSeconds(-3 * 3600), .isDone = true,
                                   .completedAt = at.addingSeconds(-2 * 3600)}};
    }
    // Works with or without the reminders above. The seconds count from `now`, taken before the
    // records were built, so the rest of the preparation and the launch use some of them up: with
    // 20 seconds and 8 spent, the alert comes 12 seconds later.
    if (home.reminderDueInSeconds)
        reminders.prepend(ReminderEntry{.text = QStringLiteral("Call the dentist about Friday’s appointment"),
                                        .dueAt = Date::fromDateTime(now).addingSeconds(*home.reminderDueInSeconds)});

    // The defaults file is named after the account's suite, so the data belongs to the signed-in
    // user alone.
    const QString folder = QDir(desktop.environment().value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Ploxen"));
    const QString path = QDir(folder).filePath(QStringLiteral("defaults.") + AccountDataScope::suiteName(*user) + QStringLiteral(".json"));
    // Starts from what the file already holds, so that keys left by the sign-in launch survive
    // unless they are replaced below. A file that is missing or does not parse gives an empty
    // object. The block closes the file before it is opened again for writing.
    QJsonObject stored;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            stored = QJsonDocument::fromJson(file.readAll()).object();
    }
    stored.insert(QStringLiteral("history"), typedData(StoredCollectionCoding::encodedList(history)));
    stored.insert(QStringLiteral("meetingSessions"), typedData(StoredCollectionCoding::encodedList(meetings)));
    stored.insert(QStringLiteral("notes"), typedData(StoredCollectionCoding::encodedList(notes)));
    stored.insert(QStringLiteral("reminders"), typedData(StoredCollectionCoding::encodedList(reminders)));
    // A string list is stored as a plain JSON array under its own type, without the Base64 of the
    // data entries.
    stored.insert(QStringLiteral("customNoteCategories"),
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("stringList")}, {QStringLiteral("value"), QJsonArray::fromStringList(drawers)}});
    if (home.longCjkLastMeeting) {
        const QStringList lines{QStringLiteral("我们先回顾一下第二季度的路线图，然后讨论招聘计划和团队的预算安排。"),
                                QStringLiteral("来週のリリースについて、テストの進捗とドキュメントの準備状況を確認しましょう。"),
                                QStringLiteral("预算需要在周五之前提交给财务部门，请大家准备好各自的数字。")};
        // Two hours back and one hour long, so the meeting ended an hour ago.
        const Date start = Date::fromDateTime(now.addSecs(-7200));
        SavedMeetingSession last{.sessionId = QUuid::createUuid(), .timestamp = start, .elapsedTime = 3600, .languageHint = QStringLiteral("zh")};
        // 120 segments, 30 seconds apart, fill the 3600 seconds exactly; the last starts at 3570.
        // Each carries its offset and the matching absolute time, and every fourth one names a
        // speaker, 30 in all.
        for (int i = 0; i < 120; ++i)
            last.segments.append(TranscriptSegment::make(lines[i % lines.size()], 30.0 * i, start.addingSeconds(30.0 * i), i,
                                                         i % 4 == 0 ? std::optional<QString>(QStringLiteral("王芳")) : std::nullopt));
        stored.insert(QStringLiteral("lastMeetingSession"), typedData(QJsonDocument(last.toJson()).toJson(QJsonDocument::Compact)));
    }
    if (home.researchAnswers > 0) {
        QList<ResearchHistoryEntry> answers;
        for (int i = 0; i < home.researchAnswers; ++i)
            answers.append(ResearchHistoryEntry{
                .id = QUuid::createUuid(),
                .question = QStringLiteral("How do heat pumps work in cold weather?"),
                .answer = QStringLiteral("A heat pump moves heat rather than making it, and modern ones keep working well below freezing."),
                .sources = {ResearchHistorySource{.title = QStringLiteral("Heat pumps in cold climates"), .url = QStringLiteral("https://example.org/heat-pumps"),
                                                  .snippet = QStringLiteral("Field tests down to -25 °C.")},
                            ResearchHistorySource{.title = QStringLiteral("How a heat pump works"), .url = QStringLiteral("https://example.org/how"),
                                                  .snippet = QStringLiteral("The refrigerant cycle explained.")}},
                .timestamp = Date::fromDateTime(now.addSecs(-qint64(i + 1) * 7200))});
        stored.insert(ResearchHistoryStore::historyKey, typedData(StoredCollectionCoding::encodedList(answers)));
    }
    if (!home.workTimerSessions.isEmpty()) {
        QList<WorkTimerSession> sessions;
        for (qsizetype i = 0; i < home.workTimerSessions.size(); ++i) {
            // Sessions end 90 minutes apart and last 45 minutes, so they never overlap: the first
            // ran from 135 to 90 minutes ago, the second from 225 to 180.
            const Date ended = Date::fromDateTime(now.addSecs(-qint64(i + 1) * 5400));
            sessions.append(WorkTimerSession{.taskName = home.workTimerSessions[i], .projectName = QStringLiteral("Website"),
                                             .categoryName = QStringLiteral("Deep Work"), .startedAt = ended.addingSeconds(-2700),
                                             .endedAt = ended, .elapsedSeconds = 2700});
        }
        stored.insert(QStringLiteral("workTimerSessions"), typedData(StoredCollectionCoding::encodedList(sessions)));
    }
    // Two entries that belong together: the words as written and their lower-cased, sorted keys.
    // "PostgreSQL" and "k8s" give the keys "k8s" and "postgresql". Each word has its key, which
    // marks the whole dictionary as learned.
    if (!home.autoDictionaryWords.isEmpty()) {
        QStringList keys;
        for (const QString& word : home.autoDictionaryWords)
            keys << word.toLower();
        keys.sort();
        stored.insert(QStringLiteral("personalDictionary"),
                      typedData(QJsonDocument(QJsonArray::fromStringList(home.autoDictionaryWords)).toJson(QJsonDocument::Compact)));
        stored.insert(QStringLiteral("autoDictionaryWordKeys"), typedData(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact)));
    }
    stored.insert(QStringLiteral("totalWords"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("value"), double(words)}});
    // The folder is made first, as opening a file does not create its parents. The file is closed
    // when the function returns, so nothing further down may count on reading it back.
    QFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(stored).toJson()) <= 0)
        return false;
    // Each call makes a store of its own on the same account folder, so the fixed conversation is
    // on disk before the caller's additions start.
    if (home.chats && !writeAccountChat(desktop, *user, writeRealHomeChats))
        return false;
    if (home.moreChat && !writeAccountChat(desktop, *user, home.moreChat))
        return false;
    if (home.localAIDeferred) {
        // A device-wide preference, beside the account's data.
        QFile device(QDir(folder).filePath(QStringLiteral("defaults.json")));
        // Read and merged like the account's file, so that other device-wide preferences stay. A
        // missing file leaves the object empty.
        QJsonObject preferences;
        if (device.open(QIODevice::ReadOnly))
            preferences = QJsonDocument::fromJson(device.readAll()).object();
        // The same QFile is opened again for writing, which needs it closed; if it could not be
        // opened for reading, this does nothing.
        device.close();
        preferences.insert(QStringLiteral("deferredLocalLLMSetupHint"),
                           QJsonObject{{QStringLiteral("type"), QStringLiteral("bool")}, {QStringLiteral("value"), true}});
        if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate) || device.write(QJsonDocument(preferences).toJson()) <= 0)
            return false;
    }
    return true;
}

}  // namespace ploxen::test
