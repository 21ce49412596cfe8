// The README's "Using Ploxen" section, held to what the application does. Its table's default keys
// are the captions of the default bindings, and every sentence it quotes is said, with its
// gesture, to one real `ploxen` on a real desktop (see support/PloxenOnDesktop.h), the loopback
// cloud hearing it as written: what the user then sees or what is stored is checked. A quoted
// sentence the test does not know fails it, so the README cannot promise a sentence nobody says.

#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "support/UiSnapshot.h"

#include "records/ReminderEntry.h"
#include "settings/ShortcutAction.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The "Using Ploxen" section of the README in the source tree, its lines joined by spaces (a
// quoted sentence may be wrapped).
QString readmeUsingSection()
{
    // A README that cannot be read and a section that cannot be found both give an empty text,
    // which the tests below turn into a failure of their own.
    QFile file(test::resourcesFolder() + QStringLiteral("/../README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The newlines on both sides tie the match to the whole heading line, so a longer heading that
    // begins with the same words is not taken.
    const qsizetype start = text.indexOf(QStringLiteral("\n## Using Ploxen\n"));
    if (start < 0)
        return {};
    // Searching from start + 1 steps over the newline in front of this section's own heading,
    // which would match at once. Headings of a lower level, "\n### ", do not match, so subsections
    // stay in. Without a later heading, the -1 passed to mid() takes the rest of the file.
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// Every text of the section between double quotes.
QStringList readmeQuotedIn(const QString& section)
{
    QString joined = section;
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList quoted;
    // Quotes are paired from left to right: say "a" or "b" gives a and b. A single unpaired
    // quotation mark in the section would shift the pairs after it, and the text between the
    // sentences would then be reported as unknown.
    static const QRegularExpression quote(QStringLiteral("\"([^\"]+)\""));
    for (auto it = quote.globalMatch(joined); it.hasNext();)
        quoted << it.next().captured(1).simplified();
    // Done after simplified(), so a sentence wrapped and indented in one place and written on one
    // line in another counts once.
    quoted.removeDuplicates();
    return quoted;
}

// The table's rows: gesture, then its keys.
QMap<QString, QString> readmeGestureKeys(const QString& section)
{
    QMap<QString, QString> keys;
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        // The outer bars give an empty first and last cell: "| a | b | c |" splits into five
        // pieces, with the gesture at 1 and its keys at 2.
        const QStringList cells = line.split(QLatin1Char('|'));
        // Fewer than five pieces means ordinary text or a narrower table. The separator row is
        // known by dashes directly after the bar, as in |---|, because this cell is compared
        // untrimmed.
        if (cells.size() < 5 || cells[1].trimmed().isEmpty() || cells[1].trimmed() == QStringLiteral("gesture")
            || cells[1].startsWith(QStringLiteral("---")))
            continue;
        keys.insert(cells[1].trimmed(), cells[2].trimmed());
    }
    return keys;
}

TEST(ReadmeExamples, TheTablesDefaultKeysAreTheDefaultBindings)
{
    const QString section = readmeUsingSection();
    ASSERT_FALSE(section.isEmpty()) << "no \"Using Ploxen\" section in README.md";
    // The AI chord goes by the name the pill's badge and Settings → Keyboard give it.
    const QMap<QString, ShortcutAction> actions{
        {QStringLiteral("dictate"), ShortcutAction::pushToTalk},     {QStringLiteral("hands-free lock"), ShortcutAction::lockRecording},
        {ShortcutActions::title(ShortcutAction::aiCommandMode), ShortcutAction::aiCommandMode}, {QStringLiteral("agent"), ShortcutAction::agentMode},
        {QStringLiteral("translate"), ShortcutAction::translateMode}, {QStringLiteral("meeting"), ShortcutAction::meetingMode},
        {QStringLiteral("cancel"), ShortcutAction::cancel}};
    const QMap<QString, QString> written = readmeGestureKeys(section);
    // QMap hands out its keys sorted, so the order of the table's rows does not matter, while a
    // missing gesture and an additional one both fail.
    EXPECT_EQ(written.keys(), actions.keys());
    const ShortcutBindings defaults = ShortcutBindingsPolicy::defaultShortcutBindings();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        // A recording is cancelled with Escape whatever the cancel binding stores (Super): the
        // Keyboard settings show "Esc" for it, and the key engine listens for Escape alone.
        const QString caption = it.value() == ShortcutAction::cancel ? QStringLiteral("Escape")
                                                                      : ShortcutCaptions::binding(defaults[it.value()]);
        // "hold Right Ctrl+Alt", "tap Right Ctrl (...)": the caption whole, not the start of a longer chord.
        const QRegularExpression keys(QStringLiteral("^(?:hold |tap |press )?") + QRegularExpression::escape(caption)
                                      + QStringLiteral("(?![+\\w])"));
        // value() gives an empty text for a gesture the table lacks, so the loop goes on and
        // reports the remaining rows too.
        EXPECT_TRUE(keys.match(written.value(it.key())).hasMatch())
            << it.key().toStdString() << ": the README says \"" << written.value(it.key()).toStdString() << "\", the default is \""
            << caption.toStdString() << "\"";
    }
}

// What the README quotes besides the sentences said: what the user reads back.
const QStringList kReadmeShownTexts{QStringLiteral("Hello from the readme.")};

// Chooses how the loop below says a sentence. aiCommandOnSelection is spoken like aiCommand, but
// the field is left as the example's own preparation filled it.
enum class ReadmeGesture { dictate, handsFree, aiCommand, agent, translate, aiCommandOnSelection };


// Writes a one-page PDF carrying its own file name, so the files differ in content, and returns
// the bytes read back. An empty result means that the file could not be opened; the caller looks
// for the %PDF signature.
QByteArray readmeWritePdf(const QString& path)
{
    {
        // The inner block ends the painter first and then the writer, which completes the file
        // before it is read back below.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 400), QFileInfo(path).fileName());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted by name, so the result can be compared directly with a list written in alphabetical
// order.
QStringList readmePdfsIn(const QDir& folder) { return folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }

// One application session carries all the examples, so the order of the parts matters.
// Environment, files and service replies are prepared first, then the sentences are compared with
// the README, and after that the application starts. The examples run in list order, followed by
// the extra dictations and the cancelled recording.
TEST(ReadmeExamplesOnDesktop, EverySentenceTheReadmeQuotesWorksAsWritten)
{
    const QString section = readmeUsingSection();
    ASSERT_FALSE(section.isEmpty()) << "no \"Using Ploxen\" section in README.md";
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    // Set before the launch, since a process gets its environment when it starts. The panel's text
    // is read through this socket.
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    // Weather and rates from the same loopback router as the research sources.
    const QString router = desktop.environment().value(QStringLiteral("PLOXEN_RESEARCH_URL"));
    desktop.environment().insert(QStringLiteral("PLOXEN_WEATHER_URL"), router);
    desktop.environment().insert(QStringLiteral("PLOXEN_MARKET_DATA_URL"), router);
    desktop.research().serve("/v1/search", QStringLiteral("open-meteo"), QStringLiteral("berlin-search.json"));
    desktop.research().serve("/v1/forecast", QStringLiteral("open-meteo"), QStringLiteral("berlin-forecast.json"));
    desktop.research().serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("gbp-eur.json"));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    // HOME is taken from the environment the application is given, so these are the folders that
    // ~/Downloads and ~/Documents in the agent's plan stand for.
    const QDir home(desktop.environment().value(QStringLiteral("HOME")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Downloads")) && home.mkpath(QStringLiteral("Documents")));
    const QDir downloads(home.filePath(QStringLiteral("Downloads")));
    const QDir documents(home.filePath(QStringLiteral("Documents")));
    // Kept in alphabetical order, because the list is compared as it stands with what readmePdfsIn
    // returns.
    const QStringList pdfs{QStringLiteral("ferry-timetable.pdf"), QStringLiteral("mooring-invoice.pdf")};
    for (const QString& name : pdfs)
        ASSERT_TRUE(readmeWritePdf(downloads.filePath(name)).startsWith("%PDF")) << name.toStdString();

    // What the account keeps on disk under `key`, as stored (support/StoredHistory.h).
    const auto stored = [&](const QString& key) {
        // Each call takes a fresh copy of the home folder, so a waiting loop sees what was written
        // since its last look. A copy that fails gives an empty list, which such a loop treats as
        // not stored yet and tries again.
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };
    const auto panelShows = [&](const QString& text) {
        return test::waitUntil([&] { return test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen research panel")).contains(text); }, 60s);
    };
    const auto panel = [&] { return test::UiSnapshot::windowText(socket, QStringLiteral("Ploxen research panel")).toStdString(); };
    const auto fieldBecomes = [&](const QString& text) { return test::waitUntil([&] { return desktop.fieldText() == text; }, 60s); };
    // The log covers the whole session, so finding the line proves nothing about the latest
    // sentence. Callers note the count before a gesture and wait for it to grow.
    const auto finished = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };

    // One quoted sentence with its preparation and its check. An empty before means that nothing
    // needs preparing. Both functions may use ASSERT, which leaves the lambda alone and not the
    // test, so the loop looks for fatal failures after calling them.
    struct Example {
        QString sentence;
        ReadmeGesture gesture;
        std::function<void()> before;  // what the backend answers, what the field holds
        std::function<void()> check;   // what the user sees or what is stored afterwards
    };
    const QString note = QStringLiteral("the ferry leaves at seven from pier two");
    const QString news = QStringLiteral("Electric cars made up a record share of new registrations this year.");
    const QString translation = QStringLiteral("Good morning, see you tomorrow.");
    const QList<Example> examples{
        {QStringLiteral("hello from the readme"), ReadmeGesture::dictate, {},
         [&] { EXPECT_TRUE(fieldBecomes(QStringLiteral("Hello from the readme."))) << desktop.fieldText().toStdString() << log(); }},
        {QStringLiteral("this is typed when I tap the key again"), ReadmeGesture::handsFree, {},
         [&] {
             // The capital and the full stop are not in the text the backend returns; the
             // application adds them.
             EXPECT_TRUE(fieldBecomes(QStringLiteral("This is typed when I tap the key again."))) << desktop.fieldText().toStdString() << log();
         }},
        {QStringLiteral("remind me to call the bank at 5 pm"), ReadmeGesture::aiCommand, {},
         [&] {
             // Stored with the time read from the words and the rest as its title.
             std::optional<ReminderEntry> reminder;
             EXPECT_TRUE(test::waitUntil([&] {
                 for (const QJsonObject& entry : stored(QStringLiteral("reminders"))) {
                     // Entries that do not decode are passed over. The exact comparison requires
                     // both "remind me to" and "at 5 pm" to be gone from the text.
                     if (auto decoded = ReminderEntry::fromJson(entry); decoded && decoded->text == QStringLiteral("call the bank"))
                         reminder = decoded;
                 }
                 return reminder.has_value();
             }, 30s)) << log();
             // 5 pm is QTime(17, 0) in local time. The day is not compared, as it depends on when
             // the test runs.
             if (reminder)
                 EXPECT_EQ(reminder->dueAt.toDateTime().toLocalTime().time(), QTime(17, 0));
         }},
        {QStringLiteral("take a note buy oat milk"), ReadmeGesture::aiCommand, {},
         [&] {
             EXPECT_TRUE(test::waitUntil([&] {
                 // The whole entry is searched as JSON text, so the check does not depend on which
                 // field holds the note.
                 for (const QJsonObject& entry : stored(QStringLiteral("notes"))) {
                     if (QJsonDocument(entry).toJson().contains("buy oat milk"))
                         return true;
                 }
                 return false;
             }, 30s)) << log();
         }},
        {QStringLiteral("save this as a note"), ReadmeGesture::aiCommandOnSelection,
         [&] {
             // The field must show the full text before Ctrl+A, or the selection could cover just
             // the part typed so far. The steps are chained, so the first one that fails stops the
             // rest.
             ASSERT_TRUE(desktop.focusTarget() && desktop.clearField() && desktop.typeText(note)
                         && test::waitUntil([&] { return desktop.fieldText() == note; }, 10s) && desktop.pressKey(QStringLiteral("ctrl+a")))
                 << desktop.error().toStdString();
         },
         [&] {
             EXPECT_TRUE(test::waitUntil([&] {
                 // The words spoken do not contain the note's text, so finding it in storage shows
                 // that it was taken from the selection.
                 for (const QJsonObject& entry : stored(QStringLiteral("notes"))) {
                     if (QJsonDocument(entry).toJson().contains(note.toUtf8()))
                         return true;
                 }
                 return false;
             }, 30s)) << log();
             EXPECT_EQ(desktop.fieldText(), note) << "the selection stays as the user left it";
         }},
        {QStringLiteral("set a timer for 10 minutes"), ReadmeGesture::aiCommand, {},
         [&] {
             // The status window alone does not tell what it was opened for; the log line ties it
             // to the time command.
             EXPECT_TRUE(test::waitUntil([&] { return desktop.windowFrame(QStringLiteral("Ploxen status")).has_value(); }, 30s)) << log();
             EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Time command ran presentation=toast"))) << log();
         }},
        {QStringLiteral("what's the weather in Berlin"), ReadmeGesture::aiCommand, {},
         [&] {
             EXPECT_TRUE(panelShows(QStringLiteral("Berlin"))) << panel() << log();
             // The city's name could come from the question itself, so the request to the forecast
             // service is checked too.
             EXPECT_FALSE(desktop.research().requestsTo("/v1/forecast").isEmpty()) << log();
         }},
        {QStringLiteral("what time is it in Tokyo"), ReadmeGesture::aiCommand, {},
         [&] { EXPECT_TRUE(panelShows(QStringLiteral("Tokyo"))) << panel() << log(); }},
        {QStringLiteral("convert 50 pounds to euros"), ReadmeGesture::aiCommand, {},
         [&] {
             // 50 at the router's rate of 1.17.
             EXPECT_TRUE(panelShows(QStringLiteral("58.5"))) << panel() << log();
         }},
        {QStringLiteral("latest news about electric cars"), ReadmeGesture::aiCommand,
         [&] {
             // The panel is later searched for this exact sentence. The search result is worded
             // differently, so it cannot pass for the reply.
             desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(news)});
             desktop.backend().setWebSearchReply(R"json({"results":[{"title":"EV registrations hit a record",
                 "url":"https://news.example.org/ev-record","snippet":"A record year."}],"total":1})json");
         },
         [&] { EXPECT_TRUE(panelShows(news)) << panel() << log(); }},
        {QStringLiteral("move the PDFs in my Downloads to Documents"), ReadmeGesture::agent,
         [&] {
             // The plan stands for the model's answer: the chat reply carries it as compact JSON
             // text, and the application has to read the operation and the folders from it.
             const QJsonObject plan{{QStringLiteral("operation"), QStringLiteral("move_files")},
                                    {QStringLiteral("source"), QStringLiteral("~/Downloads")},
                                    {QStringLiteral("destination"), QStringLiteral("~/Documents")},
                                    {QStringLiteral("fileType"), QStringLiteral("pdf")}};
             desktop.backend().setChatReplies(
                 {test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)))});
         },
         [&] {
             const QStringList button{QStringLiteral("push button")};
             // The steps below read and click the confirmation, so there is no point in going on
             // without its button.
             ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(button, QStringLiteral("Confirm")).has_value(); }, 60s)) << log();
             // The confirmation names the files it will move; nothing has moved before the click.
             const QString shown = desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("static"), QStringLiteral("text")})
                                       .join(QLatin1Char('\n'));
             for (const QString& name : pdfs)
                 EXPECT_TRUE(shown.contains(name)) << name.toStdString() << " is not named in:\n" << shown.toStdString();
             // A move that did not wait for the click gets a second to show itself before both
             // folders are checked.
             test::pauseFor(1s);
             EXPECT_EQ(readmePdfsIn(downloads), pdfs);
             EXPECT_TRUE(readmePdfsIn(documents).isEmpty());
             ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Confirm"))) << desktop.error().toStdString();
             // Documents must hold both files before Downloads is looked at. An empty Downloads
             // then shows that they were moved and not copied.
             EXPECT_TRUE(test::waitUntil([&] { return readmePdfsIn(documents) == pdfs; }, 30s)) << readmePdfsIn(documents).join(QLatin1Char(' ')).toStdString() << log();
             EXPECT_TRUE(readmePdfsIn(downloads).isEmpty());
         }},
        {QStringLiteral("undo that"), ReadmeGesture::agent, {},
         [&] {
             // Relies on the example before it having moved the files, so the two must stay in
             // this order.
             EXPECT_TRUE(test::waitUntil([&] { return readmePdfsIn(downloads) == pdfs; }, 30s)) << readmePdfsIn(downloads).join(QLatin1Char(' ')).toStdString() << log();
             EXPECT_TRUE(readmePdfsIn(documents).isEmpty());
         }},
        {QStringLiteral("good morning, see you tomorrow"), ReadmeGesture::translate,
         [&] { desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(translation)}); },
         [&] {
             EXPECT_TRUE(fieldBecomes(translation)) << desktop.fieldText().toStdString() << log();
             // The translation differs from the words heard by a capital and a full stop, which
             // plain dictation adds as well, so the field alone does not prove that anything was
             // translated. The request does. last() takes the newest one, as earlier examples may
             // have used the same route, and it needs the list not to be empty.
             const auto asked = desktop.backend().requestsTo("/functions/v1/research-chat");
             ASSERT_FALSE(asked.isEmpty()) << log();
             EXPECT_TRUE(asked.last().body.contains("Translate the given text into English")) << log();
         }},
    };

    // The README quotes exactly the sentences said here, and what they show.
    QStringList known = kReadmeShownTexts;
    for (const Example& example : examples)
        known << example.sentence;
    QStringList quoted = readmeQuotedIn(section);
    for (const QString& text : quoted)
        EXPECT_TRUE(known.contains(text)) << "the README quotes \"" << text.toStdString() << "\", which this test does not say";
    for (const QString& text : known)
        EXPECT_TRUE(quoted.contains(text)) << "\"" << text.toStdString() << "\" is no longer in the README: take it out of this test";
    // The comparisons above use EXPECT, so one run reports all the differences between the README
    // and the list. The application is started only when there are none.
    if (::testing::Test::HasFailure())
        return;

    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    // The same sound serves for the sentences the loop plays itself: what the application hears is
    // decided by the reply set in hear(), not by the recording.
    const QString speech = desktop.workPath(QStringLiteral("readme-speech.wav"));
    {
        // The block closes the file, so its bytes are written out before it is played.
        QFile wav(speech);
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000)) > 0);
    }
    // Sets what the next transcription returns, with English as its language. It must be called
    // before the recording is sent, which is why the gestures below begin with it.
    const auto hear = [&](const QString& text) {
        desktop.backend().setTranscriptionReply(
            QJsonDocument(QJsonObject{{QStringLiteral("text"), text},
                                      {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}})
                .toJson(QJsonDocument::Compact));
    };
    const auto recordings = [&] { return desktop.recordingsStarted(); };

    for (const Example& example : examples) {
        SCOPED_TRACE(example.sentence.toStdString());
        // The selection example has to find the field as its own before() leaves it, so it clears
        // the field there.
        if (example.gesture != ReadmeGesture::aiCommandOnSelection) {
            ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
        }
        if (example.before)
            example.before();
        // Carries a fatal failure inside before() over to the test. A failed EXPECT does not stop
        // the loop, so the remaining sentences are still tried.
        if (::testing::Test::HasFatalFailure())
            return;
        // Noted before the gesture, so that a dictation which ends quickly is still counted as
        // new.
        const qsizetype finishedBefore = finished();
        switch (example.gesture) {
        case ReadmeGesture::dictate: {
            hear(example.sentence);
            const qsizetype before = recordings();
            ASSERT_TRUE(desktop.focusTarget() && desktop.triggerKey(true)) << desktop.error().toStdString();
            // The sound starts once a new recording is logged; played earlier, its beginning could
            // be lost. The key stays down until the sound has been played, and its release ends
            // the dictation.
            ASSERT_TRUE(test::waitUntil([&] { return recordings() > before; }, 15s)) << log();
            ASSERT_TRUE(desktop.play(speech) && desktop.triggerKey(false)) << desktop.error().toStdString();
            break;
        }
        case ReadmeGesture::handsFree: {
            hear(example.sentence);
            // Press and release in quick succession make the tap that locks the recording. The
            // count is compared because the same line may already be in the log.
            const qsizetype locks = desktop.logText().count(QStringLiteral("Fn quick tap locked active dictation"));
            ASSERT_TRUE(desktop.focusTarget() && desktop.triggerKey(true) && desktop.triggerKey(false)) << desktop.error().toStdString();
            ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Fn quick tap locked active dictation")) > locks; }, 15s))
                << log();
            // Both hands off the keyboard while the words are said.
            ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
            // The second tap ends the locked recording.
            ASSERT_TRUE(desktop.triggerKey(true) && desktop.triggerKey(false)) << desktop.error().toStdString();
            break;
        }
        // The two share one call, as the selection is already in place by now.
        case ReadmeGesture::aiCommand:
        case ReadmeGesture::aiCommandOnSelection:
            ASSERT_TRUE(desktop.sayAsAiCommand(example.sentence)) << desktop.error().toStdString() << log();
            break;
        case ReadmeGesture::agent:
            ASSERT_TRUE(desktop.sayAsAgentCommand(example.sentence)) << desktop.error().toStdString() << log();
            break;
        case ReadmeGesture::translate:
            ASSERT_TRUE(desktop.sayWithChord(QStringLiteral("Super_L"), example.sentence)) << desktop.error().toStdString() << log();
            break;
        }
        example.check();
        // A check that stopped early can leave the next example without its ground: if the files
        // were not moved, "undo that" has nothing to undo.
        if (::testing::Test::HasFatalFailure())
            return;
        // The next sentence waits for this one's dictation to end.
        EXPECT_TRUE(test::waitUntil([&] { return finished() > finishedBefore; }, 60s)) << log();
    }

    // Short dictations in other words than the README's, on the ultra-fast road: a correction
    // keeps what the speaker settled on, the words said around the value once; a spoken list and
    // an address stay the words said.
    const struct {
        QString said;
        QString typed;
    } dictations[] = {
        {QStringLiteral("see you at four no wait five"), QStringLiteral("See you at 5.")},
        {QStringLiteral("the parcel weighs twelve kilos I mean fifteen kilos"), QStringLiteral("The parcel weighs 15 kilos.")},
        {QStringLiteral("first call the plumber second pay the invoice"), QStringLiteral("First call the plumber second pay the invoice.")},
        // "ada" is a name: it gets its capital.
        {QStringLiteral("write to ada at example dot com"), QStringLiteral("Write to Ada at example dot com.")},
    };
    for (const auto& d : dictations) {
        SCOPED_TRACE(d.said.toStdString());
        ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
        // Counted before speaking, so the comparison below shows that this dictation took the fast
        // road and not merely an earlier one.
        const qsizetype fastRoutes = desktop.logText().count(QStringLiteral("postRouteDecision route=stage0_ultra_fast_path"));
        const qsizetype finishedBefore = finished();
        ASSERT_TRUE(desktop.sayAsDictation(d.said)) << desktop.error().toStdString() << log();
        EXPECT_TRUE(fieldBecomes(d.typed)) << desktop.fieldText().toStdString() << log();
        EXPECT_GT(desktop.logText().count(QStringLiteral("postRouteDecision route=stage0_ultra_fast_path")), fastRoutes) << log();
        // The next dictation clears the field, so this one must be over by then.
        EXPECT_TRUE(test::waitUntil([&] { return finished() > finishedBefore; }, 60s)) << log();
    }

    // Cancel: Escape while recording, and nothing is typed or kept.
    ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
    // Earlier sentences have left entries, so the check below compares the count with this one
    // instead of expecting an empty history.
    const qsizetype historyBefore = desktop.historyEntries().size();
    // A reply is still provided, so a recording sent in spite of the cancel would show up as text
    // in the field.
    hear(QStringLiteral("this is never typed"));
    const qsizetype before = recordings();
    ASSERT_TRUE(desktop.triggerKey(true)) << desktop.error().toStdString();
    // Escape is pressed once the recording has begun, since before that there would be nothing to
    // cancel.
    ASSERT_TRUE(test::waitUntil([&] { return recordings() > before; }, 15s)) << log();
    // The trigger key is still down when Escape comes. Its release afterwards must not bring the
    // cancelled dictation to a normal end.
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")) && desktop.triggerKey(false)) << desktop.error().toStdString();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Recording cancelled - ready for new recording"), 15s)) << log();
    // Text that arrives late has two seconds to appear; checked at once, an empty field would
    // prove little.
    test::pauseFor(2s);
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_EQ(desktop.historyEntries().size(), historyBefore) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
