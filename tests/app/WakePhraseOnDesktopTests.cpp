// The wake phrase on a real desktop (see support/PloxenOnDesktop.h): with wake-phrase listening
// on in the user's stored settings, the application's name said into the microphone ("Hey
// Ploxen, take a note ...", spoken by espeak-ng) is heard by the on-device spotter, and what
// follows it, recognised by the cloud transcription of the loopback backend, is done as said: the
// note is stored with its own words. Nobody holds a key. On a computer whose locale names no
// language, the switch turned on says why it cannot listen, and listens once English is chosen.
// While a meeting records, and while any dictation records beside it, the listener rests: the
// meeting's own words are never taken for the phrase, and it listens once everything has ended.

#include "support/AgentSettingsOnDesktop.h"
#include "support/AnswersOnDesktop.h"
#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/SpokenWords.h"
#include "support/StoredHistory.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(WakePhraseOnDesktop, HeyPloxenSaidIntoTheMicrophoneTakesTheNoteThatFollowsIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen.wav"));
    const QString words = QStringLiteral("Hey Ploxen, take a note the spare key is under the blue pot");
    if (!test::writeSpokenWords(words, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    // Listening for the wake phrase is the user's stored choice; the dictation is in English.
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };
    // What the cloud hears of the speech after the phrase.
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("take a note the spare key is under the blue pot")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));

    // Listening runs in windows: the phrase is said as one opens, as a user who is not heard says
    // it again.
    const QString detected = QStringLiteral("Wake word detected: '");
    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, words)) << log();
    const QString line = desktop.logText().mid(desktop.logText().indexOf(detected)).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral("ploxen"))) << line.toStdString();

    // The note holds the words said after the phrase, and not the phrase.
    QStringList notes;
    const bool noted = test::waitUntil([&] {
        notes.clear();
        for (const QJsonObject& entry : stored(QStringLiteral("notes")))
            notes << entry.value(QStringLiteral("text")).toString();
        return std::any_of(notes.begin(), notes.end(), [](const QString& note) {
            return note.contains(QStringLiteral("the spare key is under the blue pot"), Qt::CaseInsensitive)
                   && !note.contains(QStringLiteral("ploxen"), Qt::CaseInsensitive);
        });
    }, 45s);
    EXPECT_TRUE(noted) << notes.join(QLatin1Char('|')).toStdString() << "\n" << log();
    // Nothing was typed where the user works.
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
}

// "Hey Ploxen, I need to remember to put the recycling out, add it as a task" said into the
// microphone: the to-do is made in the To Do drawer, as the AI keys and the chat make it of the same
// words, without the phrase or the asking; no reminder is set and nothing is typed where the user
// works.
TEST(WakePhraseOnDesktop, HeyPloxenThenAToDoMakesTheToDoTheKeysAndTheChatMake)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen-to-do.wav"));
    const QString words = QStringLiteral("Hey Ploxen, I need to remember to put the recycling out, add it as a task");
    if (!test::writeSpokenWords(words, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("I need to remember to put the recycling out, add it as a task")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));

    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, words)) << log();
    QStringList drawers;
    const bool made = test::waitUntil([&] {
        drawers.clear();
        for (const QJsonObject& note : stored(QStringLiteral("notes"))) {
            if (note.value(QStringLiteral("text")).toString() == QStringLiteral("put the recycling out"))
                drawers << note.value(QStringLiteral("customCategoryName")).toString(note.value(QStringLiteral("section")).toString());
        }
        return !drawers.isEmpty();
    }, 45s);
    EXPECT_TRUE(made) << log();
    EXPECT_EQ(drawers, QStringList{QStringLiteral("To Do")});
    EXPECT_TRUE(stored(QStringLiteral("reminders")).isEmpty()) << log();
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
}

// A note typed into the chat; then "Hey Ploxen, move my note about the spare key to Ideas" said into
// the microphone: nothing is typed where the user works, and the chat holds the move's card that
// the AI keys and typed words make, naming that note; it waits for the user's Run, which moves it.
TEST(WakePhraseOnDesktop, HeyPloxenThenANoteMoveIsTheChatsCardTheKeysAndTypedWordsMake)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    test::ChatOnDesktop chat(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen-move.wav"));
    const QString words = QStringLiteral("Hey Ploxen, move my note about the spare key to Ideas");
    if (!test::writeSpokenWords(words, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const QString note = QStringLiteral("the spare key is under the blue pot");
    const auto section = [&] {
        QTemporaryDir copy;
        for (const QJsonObject& entry :
             copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), QStringLiteral("notes")) : QList<QJsonObject>{})
            if (entry.value(QStringLiteral("text")).toString() == note)
                return entry.value(QStringLiteral("section")).toString();
        return QStringLiteral("(no such note)");
    };
    ASSERT_TRUE(chat.open());
    ASSERT_TRUE(chat.send(QStringLiteral("create a note: ") + note));
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Saved to Notes."))) << log();
    const QString before = section();
    ASSERT_NE(before, QStringLiteral("ideas"));
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("move my note about the spare key to Ideas")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));

    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, words)) << log();
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Move \u201C") + note + QStringLiteral("\u201D to Ideas"))) << chat.texts().toStdString() << "\n" << log();
    const QStringList button{QStringLiteral("push button")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(button, QStringLiteral("Run")).has_value(); }, 30s)) << chat.texts().toStdString();
    EXPECT_EQ(section(), before) << "moved before the user's Run";
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
    ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Run"))) << desktop.error().toStdString();
    ASSERT_TRUE(chat.waitForText(QStringLiteral("Moved note to Ideas."))) << log();
    EXPECT_TRUE(test::waitUntil([&] { return section() == QStringLiteral("ideas"); }, 20s)) << section().toStdString();
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
}

// "Hey Ploxen, sag Tom Bescheid, dass ich später komme" and "Hey Ploxen, tell Anna that I'm running
// late" said into the microphone: each is the message the AI keys compose of the same words, typed
// where the user works, not the request dictated; "Hey Ploxen, I told Anna that it was late" only
// tells of a message and is typed as said.
TEST(WakePhraseOnDesktop, HeyPloxenThenAMessageToANameIsTheMessageTheKeysComposeAndATellingOfOneIsDictated)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    struct Said {
        QString words;  // said after the phrase, as the cloud hears them
        QString language;
        QString composed;  // what the chat model drafts, none for a dictation
        QString wav;
    };
    QList<Said> said{
        {QStringLiteral("Sag Tom Bescheid, dass ich später komme"), QStringLiteral("de"), QStringLiteral("Hallo Tom,\n\nich komme heute etwas später.\n\nViele Grüße"), {}},
        {QStringLiteral("tell Anna that I'm running late"), QStringLiteral("en"), QStringLiteral("Hi Anna,\n\nI'm running a little late, sorry!\n\nSee you soon"), {}},
        {QStringLiteral("I told Anna that it was late"), QStringLiteral("en"), QString(), {}},
    };
    for (int i = 0; i < said.size(); ++i) {
        said[i].wav = desktop.workPath(QStringLiteral("hey-ploxen-message-%1.wav").arg(i));
        if (!test::writeSpokenWords(QStringLiteral("Hey Ploxen, ") + said[i].words, said[i].wav))
            PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    }
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto since = [&](qsizetype at) { return desktop.logText().mid(at).toStdString(); };
    const QString composing = QStringLiteral("MESSAGE INTENT DETECTED! Recipient: named");

    for (const Said& saying : said) {
        SCOPED_TRACE(saying.words.toStdString());
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.focusTarget() && desktop.clearField()) << desktop.error().toStdString();
        const QJsonObject reply{{QStringLiteral("text"), saying.words},
                                {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), saying.language}}}}};
        desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        if (!saying.composed.isEmpty())
            desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(saying.composed)});
        const qsizetype at = desktop.logText().size();
        ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, saying.wav, QStringLiteral("Hey Ploxen, ") + saying.words)) << since(at);
        // The draft's words, or the words said.
        const QString wanted = saying.composed.isEmpty() ? saying.words : saying.composed.section(QLatin1Char('\n'), 2, 2);
        EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(wanted); }, 60s))
            << "the field holds \"" << desktop.fieldText().toStdString() << "\"\n" << since(at);
        EXPECT_EQ(desktop.logText().mid(at).contains(composing), !saying.composed.isEmpty()) << since(at);
        if (!saying.composed.isEmpty())
            EXPECT_FALSE(desktop.fieldText().contains(saying.words)) << desktop.fieldText().toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

// The notes on disk hold one whose text holds `words`, and none holds the wake phrase.
bool hasNoteSaying(test::PloxenOnDesktop& desktop, const QString& words)
{
    QTemporaryDir copy;
    if (!copy.isValid() || !desktop.copyHomeTo(copy.path()))
        return false;
    const QList<QJsonObject> notes = test::storedHistoryEntries(copy.path(), QStringLiteral("notes"));
    return std::any_of(notes.begin(), notes.end(), [&](const QJsonObject& note) {
        const QString text = note.value(QStringLiteral("text")).toString();
        return text.contains(words, Qt::CaseInsensitive) && !text.contains(QStringLiteral("ploxen"), Qt::CaseInsensitive);
    });
}

// A new user on a computer whose locale names no language (LANG=C.UTF-8) leaves the input language
// on Auto-detect and turns the wake phrase on with a click: its row says why it cannot listen, and
// a screen reader hears it. English chosen by clicks in Settings → Advanced → Language makes it
// listen at once, the row has nothing more to say, and "Hey Ploxen, create a note that says ..."
// said into the microphone is that note, as the AI-command keys would take it.
TEST(WakePhraseOnDesktop, OnAComputerOfNoLanguageTheSwitchSaysWhyAndListensOnceEnglishIsChosenByClicks)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen-create-a-note.wav"));
    const QString words = QStringLiteral("Hey Ploxen, create a note that says the spare key is under the blue pot");
    if (!test::writeSpokenWords(words, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    // The locale this computer gives names no language.
    desktop.useLocale(QStringLiteral("C.UTF-8"));
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    test::AgentSettingsOnDesktop settings(desktop, socket);
    const QStringList settingsSwitch{QStringLiteral("check box"), QStringLiteral("toggle button")};
    const QStringList announced{QStringLiteral("notification")};
    const QString wakeRow = QStringLiteral("Wake Word (Ploxen)");
    const QString why = QStringLiteral("Not listening: the input language is Auto-detect, and this computer's locale (C) names no "
                                       "language. Choose English as the input language in Settings → Advanced → Language, and "
                                       "listening starts.");
    const auto openMoreSettings = [&] {
        return settings.clickItem(QStringLiteral("settingsNav-3")) && test::waitUntil([&] { return settings.present(QStringLiteral("openMoreSettings")); }, 15s)
               && desktop.pressKey(QStringLiteral("ctrl+End")) && test::waitUntil([&] { return settings.settled(); }, 20s)
               && settings.clickItem(QStringLiteral("openMoreSettings"))
               && test::waitUntil([&] { return desktop.ownElementFrame(settingsSwitch, wakeRow).has_value(); }, 20s)
               && test::waitUntil([&] { return settings.settled(); }, 20s);
    };
    // The wake phrase's row is below the fold: the wheel brings it between the page's first row
    // and the window's foot, as a user scrolls to it.
    const auto scrollToWakeRow = [&] {
        const std::optional<QRect> first = desktop.ownElementFrame(settingsSwitch, QStringLiteral("Auto-inject text"));
        const std::optional<QRect> window = desktop.windowFrame(test::AgentSettingsOnDesktop::windowTitle());
        if (!first || !window)
            return false;
        for (int turn = 0; turn < 16; ++turn) {
            const std::optional<QRect> row = desktop.ownElementFrame(settingsSwitch, wakeRow);
            if (!row)
                return false;
            if (row->top() >= first->top() && row->bottom() <= window->bottom() - 120)
                return test::waitUntil([&] { return settings.settled(); }, 20s);
            if (!desktop.clickAt(first->center() - QPoint(200, 0), row->top() < first->top() ? 4 : 5))
                return false;
            test::waitUntil([&] { return settings.settled(); }, 5s);
        }
        return false;
    };

    // Settings → Advanced → More settings: the wake phrase's switch, turned on.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s)) << settings.windowTitles().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Settings"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(openMoreSettings()) << settings.texts().toStdString();
    ASSERT_TRUE(scrollToWakeRow()) << settings.texts().toStdString();
    test::pauseFor(2s);
    ASSERT_TRUE(desktop.clickOwnElement(settingsSwitch, wakeRow)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementNames(announced).contains(why); }, 20s))
        << "announced: " << desktop.ownElementNames(announced).join(QStringLiteral(" | ")).toStdString() << "\n" << log();
    EXPECT_EQ(desktop.ownElementDescription(settingsSwitch, wakeRow).value_or(QString()), why);
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("[WakeWord] Listening started"))) << log();
    test::pauseFor(2s);

    // Back on the Advanced page, its Language card: English as the input language.
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame(settingsSwitch, wakeRow).has_value() && settings.settled(); }, 20s))
        << settings.texts().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s));
    ASSERT_TRUE(settings.clickItem(QStringLiteral("disclosure-Language"))) << settings.texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.present(QStringLiteral("Input language: *")) && settings.settled(); }, 20s))
        << settings.texts().toStdString();
    // The choice is named by its label and the value it holds.
    ASSERT_TRUE(settings.clickItem(QStringLiteral("Input language: *"))) << settings.texts().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("option:English"))) << settings.texts().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[WakeWord] Listening started"), 20s)) << log();

    // The row has nothing more to say.
    ASSERT_TRUE(openMoreSettings()) << settings.texts().toStdString();
    ASSERT_TRUE(scrollToWakeRow()) << settings.texts().toStdString();
    EXPECT_EQ(desktop.ownElementDescription(settingsSwitch, wakeRow).value_or(QStringLiteral("none")), QString());
    EXPECT_FALSE(desktop.ownElementNames(announced).contains(why));
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));

    // What the cloud hears of the speech after the phrase; said as a listening window opens.
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("create a note that says the spare key is under the blue pot")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, words)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return hasNoteSaying(desktop, QStringLiteral("the spare key is under the blue pot")); }, 45s)) << log();
    // Nothing was typed where the user works.
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// With the wake phrase on, the user starts a meeting with its chord. The listener rests from the
// chord on: the meeting's speech says the phrase and a note, and nothing is heard in it; a dictation
// held, one hands-free, one cancelled with Escape, one the cloud cannot read, and an AI command,
// each begun and ended while the meeting records, leave it resting too. Once the meeting is
// stopped it listens again, and the phrase said then takes its note.
TEST(WakePhraseOnDesktop, TheListenerRestsWhileAMeetingAndTheDictationsBesideItRecordAndListensOnceAllHaveEnded)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString phrase = desktop.workPath(QStringLiteral("hey-ploxen-in-the-meeting.wav"));
    const QString saidInTheMeeting = QStringLiteral("Hey Ploxen, take a note the harbour fees are due on Friday");
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen-after-the-meeting.wav"));
    const QString saidAfter = QStringLiteral("Hey Ploxen, take a note the dinghy needs a new oar");
    if (!test::writeSpokenWords(saidInTheMeeting, phrase) || !test::writeSpokenWords(saidAfter, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    desktop.environment().insert(QStringLiteral("PLOXEN_MEETING_CHUNK_SECONDS"), QStringLiteral("10"));
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto since = [&](qsizetype at) { return desktop.logText().mid(at); };
    const QString listening = QStringLiteral("[WakeWord] Listening started");
    const auto listenedSince = [&](qsizetype at) {
        return since(at).contains(listening) || since(at).contains(QStringLiteral("Wake word listening enabled"));
    };
    const auto hear = [&](const QString& words) {
        const QJsonObject reply{{QStringLiteral("text"), words}, {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
        desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    };
    ASSERT_TRUE(desktop.waitForLog(listening, 30s)) << log();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();

    hear(QStringLiteral("take a note the harbour fees are due on Friday"));
    const qsizetype meetingStarted = desktop.logText().size();
    ASSERT_TRUE(desktop.focusTarget() && desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return since(meetingStarted).contains(QStringLiteral("[StreamingTranscriber] Starting session")); }, 30s))
        << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString();
    // The listener may begin a window of its own between the press and the meeting's start: from
    // the moment the meeting holds the microphone, it listens no more.
    const QString restsForTheMeeting = QStringLiteral("Wake word listening paused | reason=meetingRecording:started");
    const qsizetype rests = desktop.logText().indexOf(restsForTheMeeting, meetingStarted);
    ASSERT_GE(rests, 0) << "the meeting did not rest the listener\n" << since(meetingStarted).toStdString();
    const qsizetype meetingHeld = rests + restsForTheMeeting.size();
    EXPECT_FALSE(listenedSince(meetingHeld)) << "the chord left the listener running\n" << since(meetingStarted).toStdString();

    // The meeting's own words say the phrase: the meeting hears them, the listener does not.
    ASSERT_TRUE(desktop.play(phrase)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return since(meetingStarted).contains(QStringLiteral("[StreamingTranscriber] Chunk #0 completed")); }, 60s))
        << since(meetingStarted).toStdString();

    const auto recordings = [&] { return desktop.recordingsStarted(); };
    const auto startsARecording = [&](const std::function<bool()>& press) {
        const qsizetype before = recordings();
        return press() && test::waitUntil([&] { return recordings() > before; }, 15s);
    };
    struct Beside {
        const char* name;
        std::function<bool()> recordAndEnd;
        // What the log says of how the recording ended.
        const char* ended;
    };
    const std::vector<Beside> dictations{
        {"a dictation held while the words are said", [&] { return desktop.sayAsDictation(QStringLiteral("the ferry leaves at nine")); },
         "Fn hold released dictation"},
        {"a hands-free dictation, tapped on and off",
         [&] {
             hear(QStringLiteral("the tide turns at noon"));
             const QString wav = desktop.workPath(QStringLiteral("hands-free-speech.wav"));
             QFile file(wav);
             if (!file.open(QIODevice::WriteOnly) || file.write(test::speechLikeWav(48000, 1.2)) <= 0)
                 return false;
             file.close();
             // A tap the loaded X server delivers late is a short hold: the user taps again.
             const QString locked = QStringLiteral("Fn quick tap locked active dictation");
             for (int tap = 0; tap < 3; ++tap) {
                 const qsizetype before = desktop.logText().count(locked);
                 if (!desktop.focusTarget() || !startsARecording([&] { return desktop.triggerKey(true) && desktop.triggerKey(false); }))
                     return false;
                 if (test::waitUntil([&] { return desktop.logText().count(locked) > before; }, 5s))
                     return desktop.play(wav) && desktop.triggerKey(true) && desktop.triggerKey(false);
                 if (!desktop.waitUntilEveryCycleHasEnded())
                     return false;
             }
             return false;
         },
         "Fn tap toggled locked dictation OFF"},
        {"a dictation cancelled with Escape",
         [&] {
             const qsizetype cancelled = desktop.logText().count(QStringLiteral("Recording cancelled - ready for new recording"));
             return desktop.focusTarget() && startsARecording([&] { return desktop.triggerKey(true); }) && desktop.pressKey(QStringLiteral("Escape"))
                    && test::waitUntil([&] { return desktop.logText().count(QStringLiteral("Recording cancelled - ready for new recording")) > cancelled; }, 15s)
                    && desktop.triggerKey(false);
         },
         "Recording cancelled - ready for new recording"},
        {"a dictation the cloud cannot read",
         [&] {
             return desktop.focusTarget() && desktop.sayAsDictationWhereFocused(QStringLiteral("the mooring is paid"), [&] {
                 desktop.backend().setTranscriptionReply(QByteArrayLiteral("this is not what a transcription looks like"));
                 return true;
             });
         },
         "Transcription failed"},
        {"an AI command", [&] { return desktop.sayAsAiCommand(QStringLiteral("remind me in 3 hours to water the ferns")); },
         "mode=aiCommand"},
    };
    for (const Beside& dictation : dictations) {
        SCOPED_TRACE(dictation.name);
        const qsizetype at = desktop.logText().size();
        ASSERT_TRUE(dictation.recordAndEnd()) << desktop.error().toStdString() << "\n" << since(at).toStdString();
        // The keys' last event can reach the application a moment after they went up: the row's
        // own end is waited for, then whatever else it began.
        EXPECT_TRUE(test::waitUntil(
            [&] { return since(at).contains(QString::fromUtf8(dictation.ended)) && since(at).contains(QStringLiteral("Cycle finished outcome=")); },
            30s))
            << since(at).toStdString();
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << desktop.error().toStdString() << "\n" << since(at).toStdString();
        EXPECT_FALSE(listenedSince(meetingHeld)) << "the listener ran while the meeting recorded\n" << since(at).toStdString();
    }
    EXPECT_FALSE(since(meetingStarted).contains(QStringLiteral("Wake word detected"))) << since(meetingStarted).toStdString();

    // The meeting stops: the listener listens again, and the phrase said now takes its note.
    const qsizetype meetingStopped = desktop.logText().size();
    ASSERT_TRUE(desktop.focusTarget() && desktop.meetingChord()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return since(meetingStopped).contains(QStringLiteral("[StreamingTranscriber] Session ended")); }, 60s))
        << since(meetingStopped).toStdString();
    EXPECT_FALSE(hasNoteSaying(desktop, QStringLiteral("harbour fees"))) << log();
    ASSERT_TRUE(test::waitUntil([&] { return since(meetingStopped).contains(listening); }, 30s)) << since(meetingStopped).toStdString();
    hear(QStringLiteral("take a note the dinghy needs a new oar"));
    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, saidAfter)) << since(meetingStopped).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return hasNoteSaying(desktop, QStringLiteral("the dinghy needs a new oar")); }, 45s)) << log();
    EXPECT_FALSE(hasNoteSaying(desktop, QStringLiteral("harbour fees"))) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace

// The work timer runs; "Hey Ploxen, I'm done with the work timer" said into the microphone stops
// it, as the same words do on the AI keys: being done is a stop, never a dictation typed where the
// user works.
TEST(WakePhraseOnDesktop, HeyPloxenThenBeingDoneWithTheWorkTimerStopsIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen-done.wav"));
    const QString words = QStringLiteral("Hey Ploxen, I'm done with the work timer");
    if (!test::writeSpokenWords(words, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("wakeWordEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto working = [&] {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) && test::storedObject(copy.path(), QStringLiteral("activeWorkTimerSnapshot"));
    };
    ASSERT_TRUE(test::sayAndHear(desktop, QStringLiteral("start the work timer for the newsletter"), QStringLiteral("Timer started: the newsletter")))
        << test::newestAnswer(desktop).toStdString() << log();
    ASSERT_TRUE(test::waitUntil(working, 30s)) << log();
    ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();

    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("I'm done with the work timer")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, words)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return !working(); }, 45s)) << "the work timer runs on\n" << log();
    EXPECT_EQ(desktop.fieldText(), QString()) << log();
}
