// The words said after the wake phrase, read as the running application reads them, against the
// same words said on the AI-command keys: a command said either way is the same command, with
// the courtesies and fillers people say around it; a dictation after the phrase stays one.

#include "app/WakeInlineCommands.h"

#include "agent/AssistantActionRouter.h"
#include "app/live/LiveAssistantActions.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/NoteMoveCommandTable.h"

#include "commands/CommandParser.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranscriptionCommandRouting.h"
#include "support/CommandRoadWorld.h"
#include "support/EverydayAlarms.h"
#include "support/EverydayFileRequests.h"
#include "support/EverydayGermanCommands.h"
#include "support/EverydayGermanTimeCommands.h"
#include "support/EverydayMessagesToNames.h"
#include "support/EverydayRefusedTimeCommands.h"
#include "support/CommandReading.h"
#include "support/EverydayToDoRequests.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// What the completion does with a finished transcript of `mode`: the command the spoken grammar
// takes, else the intent the routing finds, else "none" (typed as said, or asked as a question).
QString completionIntent(const QString& text, DictationJobInputMode mode, const SettingsStore& settings)
{
    using namespace TranscriptionCommandRoutingCoordinator;
    const CommandParser::SettingsSnapshot commands(settings);
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = text;
    asked.inputMode = mode;
    asked.commandPrefixes = commands.prefixes;
    asked.commandModeWithoutPrefix = settings.commandModeEnabled() && !settings.commandRequirePrefix();
    const TranscriptionCommandPreflightSnapshot found = preflight(asked);
    // A to-do is read first on the command keys, as the chat reads the words, and then a note's
    // move to one of the user's drawers.
    if (mode != DictationJobInputMode::dictation) {
        if (const std::optional<AssistantActionRequest> toDo = LiveAssistantActions::toDoRequest(text))
            return toDo->payload.contains(AssistantActionRouter::kToDoUnnamedKey) ? QStringLiteral("to-do refused")
                                                                                 : QStringLiteral("to-do:") + toDo->payload.value(QStringLiteral("text"));
        if (LiveAssistantActions::asksForTheToDoList(text))
            return QStringLiteral("to-do list");
        QList<AssistantNamedNotes::Note> notes;
        for (const NoteEntry& note : settings.notes.get())
            notes.append({note.id, note.text, note.categoryName()});
        if (AssistantChatTurns::asksToMoveANote(text, settings.customNoteCategories.get(), notes)) {
            const std::optional<NoteMoveCommandTable::Move> move =
                NoteMoveCommandTable::read(text, AssistantDrawerNameParser::knownDrawers(settings.customNoteCategories.get()));
            return QStringLiteral("note move:") + (move->drawer.isEmpty() ? QStringLiteral("none there") : move->drawer);
        }
    }
    if (found.shouldRunCommandParser) {
        const bool padded = !found.intentCommandText.isEmpty();
        CommandParser::ParseOptions options;
        if (!padded)
            options.normalizedCommandText = found.normalizedCommandText;
        if (const auto parsed = CommandParser::parse(padded ? found.intentCommandText : text, commands, options))
            return QStringLiteral("grammar:") + parsed->second.matchedRule;
    }
    TranscriptionCommandRoutingRequest routed;
    routed.rawText = text;
    routed.inputMode = mode;
    const QString& command = found.intentCommandText.isEmpty() ? text : found.intentCommandText;
    routed.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(command);
    routed.preflightTimerIntent = TimerIntentDetector::shared().parse(command);
    const TranscriptionCommandRoutingSnapshot s = route(routed, found);
    if (postRouteDisposition(routed, s).kind == TranscriptionCommandPostRouteDisposition::Kind::calendarEvent)
        return QStringLiteral("calendar");
    // The work timer with the name the time commands give it.
    if (s.timerIntent && s.timerIntent->action.kind() == TimerIntentAction::Kind::startWork)
        return QStringLiteral("work timer:") + s.timerIntent->action.task().value_or(QStringLiteral("Untitled Task"));
    const std::pair<bool, const char*> intents[] = {
        {s.hasReminderIntent(), "reminder"}, {s.hasCountdownIntent(), "countdown"}, {s.hasTimerIntent(), "timer"},
        {s.hasTranslateIntent(), "translate"}, {s.hasResearchIntent(), "research"}, {s.canRunRephraseIntent(), "rephrase"},
        {s.hasCodingIntent, "coding"}, {s.hasMessageIntent(), "message"}, {s.hasTimeCommandRefusal(), "refused"},
    };
    for (const auto& [present, name] : intents) {
        if (!present)
            continue;
        // A message, to whom and saying what.
        if (QLatin1String(name) == QLatin1String("message"))
            return QStringLiteral("message to %1: %2")
                .arg(s.resolvedMessageIntent.recipient.value_or(QStringLiteral("?")), s.resolvedMessageIntent.body.value_or(QStringLiteral("?")));
        return QString::fromLatin1(name);
    }
    return QStringLiteral("none");
}

struct WakeRoad {
    test::SettingsStoreHarness h;
    SettingsStore& settings = h.make();
    QList<std::pair<QString, bool>> handedOn;  // the words and whether as an AI command
    WakeInlineRouting::Operations ops;

    WakeRoad()
    {
        ops.wakeWordEnabled = [] { return true; };
        ops.isRecording = [] { return false; };
        ops.isProcessing = [] { return false; };
        ops.workTimerEnabled = [this] { return settings.enableWorkTimer(); };
        ops.settingsLanguage = [this] { return settings.language(); };
        ops.startWakeRecording = [] {};
        ops.runInlineUtterance = [this](const PloxenTranscriptionResult& result, bool command) { handedOn.append({result.text, command}); };
        WakeInlineCommands::bind(ops, settings);
    }

    // What the completion does with `words` said after the phrase.
    QString intentAfterThePhrase(const QString& words)
    {
        handedOn.clear();
        WakeInlineRouting::wakeWordDetected(ops, QStringLiteral("hey ploxen"), 0.9f, words);
        if (handedOn.size() != 1)
            return QStringLiteral("not handed on");
        return completionIntent(handedOn.first().first, handedOn.first().second ? DictationJobInputMode::aiCommand
                                                                                : DictationJobInputMode::dictation,
                                settings);
    }
};

TEST(WakeInlineCommands, ACommandSaidAfterTheWakePhraseIsTheCommandTheKeysTakeAndADictationStaysOne)
{
    WakeRoad road;
    const QStringList commands{
        "create a note that says the spare key is under the blue pot",
        "make a note saying the boiler service is on Friday",
        "take a note the parcel went to number twelve",
        "remind me to water the plants at 6 pm",
        "remind me in twenty minutes to take the bread out",
        "set a timer for ten minutes",
        "start a 5 minute timer",
        "add lunch with Sam to my calendar tomorrow at noon",
        "translate good morning into Spanish",
    };
    int checked = 0;
    for (const EverydayFileRequests::Wording& wording : EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), commands)) {
        const QString onTheKeys = completionIntent(wording.text, DictationJobInputMode::aiCommand, road.settings);
        ASSERT_NE(onTheKeys, QStringLiteral("none")) << wording.told().toStdString();
        EXPECT_EQ(road.intentAfterThePhrase(wording.text), onTheKeys) << wording.told().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 200);

    // Words that only come near a command are typed as said.
    const QStringList dictations{
        "the plumber says the boiler needs a new valve",
        "I need to create a better plan for the garden this spring",
        "we could set the table for ten people on Sunday",
        "my note from yesterday was wrong about the price",
        "thanks for the lovely dinner last night",
        "the meeting moved to Thursday at noon",
    };
    for (const QString& words : dictations) {
        EXPECT_EQ(road.intentAfterThePhrase(words), QStringLiteral("none")) << words.toStdString();
        ASSERT_EQ(road.handedOn.size(), 1);
        EXPECT_FALSE(road.handedOn.first().second) << words.toStdString();
    }
}

// A to-do said after the wake phrase, however it is asked for (the to-do first and then "add it as
// a task" among the ways), goes on as the command it is and makes the to-do the AI keys and the
// chat make of the same words; a dictation near one stays a dictation.
TEST(WakeInlineCommands, AToDoSaidAfterThePhraseIsTheToDoTheKeysAndTheChatMake)
{
    WakeRoad road;
    QStringList wrong;
    const QList<EverydayToDoRequests::PaddedToDoRequest> requests = EverydayToDoRequests::paddedRequests();
    for (const EverydayToDoRequests::PaddedToDoRequest& asked : requests) {
        const QString wanted = QStringLiteral("to-do:") + QString::fromUtf8(asked.request.toDo);
        const QString onKeys = completionIntent(asked.wording.text, DictationJobInputMode::aiCommand, road.settings);
        const QString afterPhrase = road.intentAfterThePhrase(asked.wording.text);
        const std::optional<AssistantActionRequest> inChat = LiveAssistantActions::routeExplicitAction(asked.wording.text);
        const QString typed = inChat && inChat->intent == AssistantActionIntent::createTask ? QStringLiteral("to-do:") + inChat->payload.value(QStringLiteral("text"))
                                                                                          : QStringLiteral("none");
        if (onKeys.compare(wanted, Qt::CaseInsensitive) != 0 || afterPhrase != onKeys || typed != onKeys)
            wrong << QStringLiteral("keys %1, wake %2, chat %3: ").arg(onKeys, afterPhrase, typed) + asked.wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
    for (const char* words : {"I need to remember my passport when we fly", "the task list for the move is on the fridge",
                              "we have to take it slowly, add some salt too"}) {
        EXPECT_EQ(road.intentAfterThePhrase(QString::fromUtf8(words)), QStringLiteral("none")) << words;
        ASSERT_EQ(road.handedOn.size(), 1);
        EXPECT_FALSE(road.handedOn.first().second) << words;
    }
}

// The to-do list asked for after the wake phrase, in either language with the paddings of a
// question, goes on as the command the keys take (the chat's answer from the To Do drawer); so
// does a to-do asked for with nothing to do named, which the keys refuse in words.
TEST(WakeInlineCommands, TheToDoListAskedForOrAToDoNamingNothingAfterThePhraseIsWhatTheKeysTake)
{
    WakeRoad road;
    QStringList wrong;
    QList<std::pair<EverydayFileRequests::Wording, QString>> said;
    for (const EverydayFileRequests::Wording& wording : EverydayToDoRequests::paddedListQuestions())
        said.append({wording, QStringLiteral("to-do list")});
    for (const EverydayFileRequests::Wording& wording : EverydayToDoRequests::paddedNamingNothing())
        said.append({wording, QStringLiteral("to-do refused")});
    for (const auto& [wording, wanted] : said) {
        const QString onKeys = completionIntent(wording.text, DictationJobInputMode::aiCommand, road.settings);
        const QString afterPhrase = road.intentAfterThePhrase(wording.text);
        if (onKeys != wanted || afterPhrase != wanted)
            wrong << QStringLiteral("keys %1, wake %2: ").arg(onKeys, afterPhrase) + wording.told();
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// The everyday German commands said after the wake phrase, as German speakers say them, are the
// commands the keys take of the same words: a note with the imperative with or without its -e, a
// message to a name opened as one, a wake-up at a time, a weekday of next week, a reminder at a clock time of
// today already past (which the keys' routing refuses as passed).
TEST(WakeInlineCommands, EverydayGermanCommandsAfterThePhraseAreTheCommandsTheKeysTake)
{
    WakeRoad road;
    QStringList said;
    for (const EverydayGermanCommands::NoteRequest& request : EverydayGermanCommands::noteRequests())
        said << QString::fromUtf8(request.said);
    for (const EverydayGermanCommands::WakeUp& wakeUp : EverydayGermanCommands::wakeUps())
        said << EverydayGermanTimeCommands::padded({"bare", "%1"}, QString::fromUtf8(wakeUp.imperative), QString());
    for (const EverydayGermanCommands::NextWeekReminder& reminder : EverydayGermanCommands::nextWeekReminders())
        said << QString::fromUtf8(reminder.said);
    said << QStringLiteral("Schreib Anna eine Nachricht, dass ich später komme")
         << QStringLiteral("Schreibe meiner Schwester eine kurze Nachricht, dass der Zug Verspätung hat")
         << QStringLiteral("Erinnere mich heute früh um sieben an den Bäcker");
    for (const QString& words : said) {
        const QString onTheKeys = completionIntent(words, DictationJobInputMode::aiCommand, road.settings);
        EXPECT_NE(onTheKeys, QStringLiteral("none")) << words.toStdString();
        EXPECT_EQ(road.intentAfterThePhrase(words), onTheKeys) << words.toStdString();
    }
}

// "Hey Ploxen, move my note about the spare key to Work": a note's move to one of the user's drawers
// said after the wake phrase, padded as speech is, goes on as the command it is, never typed where
// the user works, and is the move the AI keys hand to the chat's card, to the same drawer; words
// near one (a place that is no drawer, a file, a sentence about notes) stay a dictation.
TEST(WakeInlineCommands, ANoteMoveSaidAfterThePhraseIsTheMoveTheKeysHandToTheChatsCard)
{
    WakeRoad road;
    road.settings.customNoteCategories = QStringList{QStringLiteral("Garden Project")};
    const struct {
        const char* words;
        const char* drawer;
    } moves[] = {
        {"move my note about the spare key to Work", "Work"},
        {"move the note about the dentist into my garden project", "Garden Project"},
        {"move my note on the ferry times over to the Ideas drawer", "Ideas"},
        {"move that note to Inbox", "Inbox"},
    };
    QStringList wrong;
    int count = 0;
    for (const auto& move : moves)
        for (const EverydayFileRequests::Wording& wording :
             EverydayFileRequests::padded(EverydayFileRequests::commandPaddings(), {QString::fromUtf8(move.words)})) {
            ++count;
            const QString wanted = QStringLiteral("note move:") + QString::fromUtf8(move.drawer);
            const QString onKeys = completionIntent(wording.text, DictationJobInputMode::aiCommand, road.settings);
            const QString afterPhrase = road.intentAfterThePhrase(wording.text);
            const bool asCommand = road.handedOn.size() == 1 && road.handedOn.first().second;
            if (onKeys != wanted || afterPhrase != onKeys || !asCommand)
                wrong << QStringLiteral("keys %1, wake %2%3: ").arg(onKeys, afterPhrase, asCommand ? QString() : QStringLiteral(" (typed)"))
                             + wording.told();
        }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.join(u'\n').toStdString();
    for (const char* words : {"I moved my notes to the new laptop last night", "the note about the move to Leeds is on the fridge",
                              "we should move the meeting notes to Friday"}) {
        EXPECT_EQ(road.intentAfterThePhrase(QString::fromUtf8(words)), QStringLiteral("none")) << words;
        ASSERT_EQ(road.handedOn.size(), 1);
        EXPECT_FALSE(road.handedOn.first().second) << words;
    }
}

// A work timer started for a task, said on the AI keys, after the wake phrase or typed in the
// chat, however it is padded, is one timer with one name: the task in the user's own words (the
// case, the number words and the article they said), without the timer's own name, the "for" or
// "on" before the task and the words around the request.
TEST(WakeInlineCommands, AWorkTimerStartedForATaskIsNamedAlikeOnEveryRoad)
{
    const struct {
        const char* words;
        const char* task;
        // Said as the timer's name and the task, with no verb: padded as such a command is.
        bool terse = false;
    } english[] = {
        {"start a work timer for writing the newsletter", "writing the newsletter"},
        {"start the work timer for the quarterly figures", "the quarterly figures"},
        {"start my focus session on the budget review", "the budget review"},
        {"begin a work session on Project Apollo", "Project Apollo"},
        {"start a timer for the Q3 report", "the Q3 report"},
        {"begin the timer for writing chapter two", "writing chapter two"},
        {"start the work timer: expense report", "expense report"},
        {"work timer: tidying the garage", "tidying the garage", true},
        {"track work on the website", "the website"},
        {"start a new work timer for the blog post", "the blog post"},
    };
    const struct {
        const char* words;
        const char* task;
    } german[] = {
        {"starte | den Arbeitstimer für die Steuererklärung", "die Steuererklärung"},
        {"starte | einen Arbeitstimer für das Angebot an Familie Weber", "das Angebot an Familie Weber"},
        {"starte | den Worktimer für Kapitel drei", "Kapitel drei"},
    };
    WakeRoad road;
    QStringList wrong;
    int count = 0;
    const auto check = [&](const QString& said, const QString& task) {
        ++count;
        const QString wanted = QStringLiteral("work timer:") + task;
        const QString onKeys = completionIntent(said, DictationJobInputMode::aiCommand, road.settings);
        const QString afterPhrase = road.intentAfterThePhrase(said);
        const std::optional<AssistantActionRequest> inChat = LiveAssistantActions::routeExplicitAction(said);
        const QString typed = inChat && inChat->intent == AssistantActionIntent::startWorkTimer && inChat->payload.contains(QStringLiteral("task"))
                                  ? QStringLiteral("work timer:") + inChat->payload.value(QStringLiteral("task"))
                                  : QStringLiteral("none");
        if (onKeys.compare(wanted, Qt::CaseInsensitive) != 0 || afterPhrase != onKeys || typed != onKeys)
            wrong << QStringLiteral("\"%1\": keys %2, wake %3, chat %4").arg(said, onKeys, afterPhrase, typed);
    };
    // A terse command takes no ask or preamble before it ("can you work timer: ...").
    QList<EverydayFileRequests::Padding> terse;
    for (const EverydayFileRequests::Padding& padding : EverydayFileRequests::commandPaddings())
        if (QStringList{"bare", "hey", "please trailing", "capitals", "shouted", "um", "er", "greeting", "thanks", "inner uh", "inner um"}
                .contains(QString::fromUtf8(padding.name)))
            terse.append(padding);
    for (const auto& asked : english)
        for (const EverydayFileRequests::Wording& wording :
             EverydayFileRequests::padded(asked.terse ? terse : EverydayFileRequests::commandPaddings(), {QString::fromUtf8(asked.words)}))
            check(wording.text, QString::fromUtf8(asked.task));
    for (const auto& asked : german)
        for (const EverydayGermanTimeCommands::Padding& padding : EverydayGermanTimeCommands::spokenPaddings())
            if (!padding.asks)
                check(EverydayGermanTimeCommands::padded(padding, QString::fromUtf8(asked.words), QString()), QString::fromUtf8(asked.task));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// A message to someone named, asked for in German or English with the paddings people say around
// it ("Sag Tom Bescheid, dass ...", "tell Anna that ..."), said after the wake phrase goes on as the
// command it is and is the message the AI keys compose of the same words, to that name with those
// words; typed into the chat it is drafted as the keys compose it. A sentence that only tells of a
// message stays the user's dictation, and the chat drafts none of it.
TEST(WakeInlineCommands, AMessageToANameAfterThePhraseIsTheMessageTheKeysAndTheChatMake)
{
    WakeRoad road;
    QStringList wrong;
    const QList<EverydayMessagesToNames::Padded> requests = EverydayMessagesToNames::paddedRequests();
    for (const EverydayMessagesToNames::Padded& asked : requests) {
        const QString wanted =
            QStringLiteral("message to %1: %2").arg(QString::fromUtf8(asked.request.recipient), QString::fromUtf8(asked.request.body));
        const QString onKeys = completionIntent(asked.text, DictationJobInputMode::aiCommand, road.settings);
        const QString afterPhrase = road.intentAfterThePhrase(asked.text);
        const bool asCommand = road.handedOn.size() == 1 && road.handedOn.first().second;
        const bool drafted = AssistantChatTurns::shouldUseMessageComposer(asked.text);
        if (onKeys != wanted || afterPhrase != onKeys || !asCommand || !drafted)
            wrong << QStringLiteral("keys \"%1\", wake \"%2\"%3, chat %4: %5")
                         .arg(onKeys, afterPhrase, asCommand ? QString() : QStringLiteral(" as a dictation"),
                              drafted ? QStringLiteral("drafted") : QStringLiteral("not drafted"), asked.text);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << requests.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
    for (const QString& words : EverydayMessagesToNames::toldOf()) {
        EXPECT_EQ(road.intentAfterThePhrase(words), QStringLiteral("none")) << words.toStdString();
        ASSERT_EQ(road.handedOn.size(), 1);
        EXPECT_FALSE(road.handedOn.first().second) << words.toStdString();
        EXPECT_FALSE(AssistantChatTurns::shouldUseMessageComposer(words)) << words.toStdString();
    }
}

// An alarm said after the wake phrase, in English or German with the paddings said around a
// command, is what the AI keys make of the same words: given a length ("set an alarm for 20
// minutes", "stell den Wecker auf zwanzig Minuten") the countdown, given the hour it rings at ("set
// an alarm for 7") the wake-up reminder. A sentence about an alarm stays the user's dictation.
TEST(WakeInlineCommands, AnAlarmSaidAfterThePhraseIsTheCountdownOrTheWakeUpTheKeysSet)
{
    WakeRoad road;
    QStringList wrong;
    const QList<EverydayAlarms::Said> said = EverydayAlarms::padded(EverydayAlarms::spokenPaddings);
    for (const EverydayAlarms::Said& asked : said) {
        const QString wanted = asked.alarm.seconds > 0 ? QStringLiteral("countdown") : QStringLiteral("reminder");
        const QString onKeys = completionIntent(asked.words, DictationJobInputMode::aiCommand, road.settings);
        const QString afterPhrase = road.intentAfterThePhrase(asked.words);
        if (onKeys != wanted || afterPhrase != onKeys)
            wrong << QStringLiteral("keys %1, wake %2: %3").arg(onKeys, afterPhrase, asked.words);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
    for (const QString& words : EverydayAlarms::aboutAlarms()) {
        EXPECT_EQ(road.intentAfterThePhrase(words), QStringLiteral("none")) << words.toStdString();
        ASSERT_EQ(road.handedOn.size(), 1);
        EXPECT_FALSE(road.handedOn.first().second) << words.toStdString();
    }
}

// A reminder or countdown that cannot be set as it is said, said after the wake phrase, goes on as
// the command it plainly is (whose routing says why none is set), never typed as a dictation.
TEST(WakeInlineCommands, AReminderOrCountdownThatCannotBeSetSaidAfterThePhraseGoesOnAsACommand)
{
    namespace Refused = EverydayRefusedTimeCommands;
    WakeRoad road;
    const QList<Refused::Said> all = Refused::everyPaddedRequest({{"bare", "%1"}, {"please", "%1, please"}}, {{"bare", "%1"}, {"bitte", "Bitte %1"}});
    QStringList typed;
    for (const Refused::Said& said : all) {
        road.handedOn.clear();
        WakeInlineRouting::wakeWordDetected(road.ops, QStringLiteral("hey ploxen"), 0.9f, said.words);
        if (road.handedOn.size() != 1 || !road.handedOn.first().second)
            typed << said.words;
    }
    EXPECT_TRUE(typed.isEmpty()) << typed.size() << " of " << all.size() << " typed as dictation:\n" << typed.join(u'\n').toStdString();
}

// A reminder at an hour of a part of today named ("this morning", "heute Abend"), said or typed once
// that hour has gone, is read on every road as that hour of today (which the keys and the chat
// refuse as past), never as tomorrow's: on the AI keys, after the wake phrase (handed on as the
// command it is) and typed in the chat, with the same words to be reminded of.
TEST(WakeInlineCommands, AnHourOfAPartOfTodayAlreadyPastIsTodaysOnEveryRoad)
{
    namespace Refused = EverydayRefusedTimeCommands;
    WakeRoad road;
    const QDate day = test::commandReadingNow().toDateTime().toLocalTime().date();
    const QList<Refused::SaidPassed> all = Refused::everyPaddedPassedToday(Refused::englishTypedPaddings(), EverydayGermanTimeCommands::typedPaddings());
    QStringList wrong;
    for (const Refused::SaidPassed& said : all) {
        const Date late = Date::fromDateTime(QDateTime(day, said.request.saidAt));
        const QDateTime named(day, said.request.named);
        const auto readAt = [](const std::optional<ReminderIntent>& reminder) {
            return reminder ? reminder->dueAt.toDateTime().toLocalTime().toString(Qt::ISODate) + QStringLiteral(" \"") + reminder->text
                                  + QLatin1Char('"')
                            : QStringLiteral("no reminder");
        };
        const QString onKeys = readAt(test::commandRoute(said.words, DictationJobInputMode::aiCommand, false, late).snapshot.reminderIntent);
        road.handedOn.clear();
        WakeInlineRouting::wakeWordDetected(road.ops, QStringLiteral("hey ploxen"), 0.9f, said.words);
        const QString afterPhrase = road.handedOn.size() == 1 && road.handedOn.first().second
                                        ? readAt(test::commandRoute(road.handedOn.first().first, DictationJobInputMode::aiCommand, false, late)
                                                     .snapshot.reminderIntent)
                                        : QStringLiteral("not handed on as a command");
        AssistantActionRouter::RoutingServices services = LiveAssistantActions::routingServices();
        services.now = [late] { return late; };
        const std::optional<AssistantActionRequest> typed = AssistantActionRouter::routeExplicitActionIntent(said.words, false, services);
        const std::optional<Date> chatDue = typed ? AssistantActionRouter::dueAtIn(typed->payload) : std::nullopt;
        const QString inChat = typed && typed->intent == AssistantActionIntent::createReminder && chatDue
                                   ? chatDue->toDateTime().toLocalTime().toString(Qt::ISODate) + QStringLiteral(" \"")
                                         + typed->payload.value(QStringLiteral("text")) + QLatin1Char('"')
                                   : QStringLiteral("no reminder");
        if (!onKeys.startsWith(named.toString(Qt::ISODate) + QLatin1Char(' ')) || afterPhrase != onKeys || inChat != onKeys)
            wrong << QStringLiteral("\"%1\": keys %2, wake %3, chat %4").arg(said.words, onKeys, afterPhrase, inChat);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << all.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// "Remind me" followed by a question ("remind me what's on tomorrow", "erinnere mich, wann der
// Zahnarzt ist") asks what is planned or what was said: on the AI keys, after the wake phrase and
// in the chat it is no reminder, set or refused; with a time and then what to be reminded of, or
// with "to ...", it is one.
TEST(WakeInlineCommands, ARemindMeQuestionIsNoReminderOnAnyRoadAndOneWithItsTaskIsOne)
{
    namespace Refused = EverydayRefusedTimeCommands;
    struct Asked {
        const char* imperative;
        const char* infinitive;  // the German question's form
        bool reminder;
    };
    const QList<Asked> english{
        {"remind me | what's on tomorrow", nullptr, false},
        {"remind me | what I have on Friday", nullptr, false},
        {"remind me | what time the dentist is", nullptr, false},
        {"remind me | when my flight leaves on Sunday", nullptr, false},
        {"remind me | where I parked the car", nullptr, false},
        {"remind me | who I'm meeting at 3", nullptr, false},
        {"remind me | how much the plumber charged", nullptr, false},
        {"remind me | which day the bins go out", nullptr, false},
        {"remind me | to check what's on tomorrow", nullptr, true},
        {"remind me tomorrow at 5 | what I need to buy", nullptr, true},
        {"remind me in 20 minutes | what I wanted to tell Sam", nullptr, true},
    };
    const QList<Asked> german{
        {"erinnere mich, | was morgen ansteht", "mich daran erinnern, was morgen ansteht", false},
        {"erinnere mich daran, | wann der Zahnarzttermin ist", "mich daran erinnern, wann der Zahnarzttermin ist", false},
        {"erinnere mich, | wo ich das Auto geparkt habe", "mich daran erinnern, wo ich das Auto geparkt habe", false},
        {"erinnere mich, | wer morgen um zehn kommt", "mich daran erinnern, wer morgen um zehn kommt", false},
        {"erinnere mich, | wie das WLAN-Passwort lautet", "mich daran erinnern, wie das WLAN-Passwort lautet", false},
        {"erinnere mich | morgen um acht an den Müll", "mich morgen um acht an den Müll erinnern", true},
    };
    WakeRoad road;
    QStringList wrong;
    int count = 0;
    const auto check = [&](const QString& said, const QString& typed, bool reminder) {
        ++count;
        const QString wanted = reminder ? QStringLiteral("reminder") : QString();
        const QString onKeys = completionIntent(said, DictationJobInputMode::aiCommand, road.settings);
        const QString afterPhrase = road.intentAfterThePhrase(said);
        const std::optional<AssistantActionRequest> inChat = LiveAssistantActions::routeExplicitAction(typed);
        const bool chatReminds = inChat && inChat->intent == AssistantActionIntent::createReminder;
        const bool chatSets = chatReminds && inChat->payload.contains(QStringLiteral("text")) && !inChat->isPartial
                              && !inChat->payload.contains(AssistantActionRouter::kUnreadTimeKey);
        const bool keysRight = reminder ? onKeys == wanted : onKeys != QLatin1String("reminder") && onKeys != QLatin1String("refused");
        const bool phraseRight =
            reminder ? afterPhrase == wanted : afterPhrase != QLatin1String("reminder") && afterPhrase != QLatin1String("refused");
        const bool chatRight = reminder ? chatSets : !chatReminds;
        if (!keysRight || !phraseRight || !chatRight)
            wrong << QStringLiteral("\"%1\": keys %2, wake %3; chat \"%4\": %5").arg(said, onKeys, afterPhrase, typed,
                                                                                inChat ? inChat->details : QStringLiteral("no action"));
    };
    const QList<Refused::Padding> spokenEnglish = Refused::englishSpokenPaddings();
    const QList<Refused::Padding> typedEnglish = Refused::englishTypedPaddings();
    const QList<Refused::Padding> spokenGerman = EverydayGermanTimeCommands::spokenPaddings();
    const QList<Refused::Padding> typedGerman = EverydayGermanTimeCommands::typedPaddings();
    for (const Asked& asked : english)
        for (qsizetype i = 0; i < typedEnglish.size(); ++i)
            check(Refused::padded(spokenEnglish[i], QString::fromUtf8(asked.imperative), QString()),
                  Refused::padded(typedEnglish[i], QString::fromUtf8(asked.imperative), QString()), asked.reminder);
    for (const Asked& asked : german)
        for (qsizetype i = 0; i < typedGerman.size(); ++i) {
            const Refused::Padding& spoken = spokenGerman[typedGerman[i].asks ? 8 : i];
            check(Refused::padded(spoken, QString::fromUtf8(asked.imperative), QString::fromUtf8(asked.infinitive)),
                  Refused::padded(typedGerman[i], QString::fromUtf8(asked.imperative), QString::fromUtf8(asked.infinitive)), asked.reminder);
        }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << count << " wrong:\n" << wrong.join(u'\n').toStdString();
}

// Every row of the road table said after the wake phrase has the effect it has on the AI keys, the
// words handed on as the command they are: the reminder, the to-do, the note, the timers as the
// command leaves them, the card, the refusal. The files are the agent's: said after the phrase,
// such words change no file and store nothing (they are typed, or asked as a question).
TEST(WakeInlineCommands, EveryRowOfTheRoadTableSaidAfterThePhraseHasItsEffect)
{
    const QStringList wrong = test::wrongOnTheRoad(CommandRoads::Road::wakePhrase, [](const CommandRoads::Row&, const CommandRoads::Effect& seen) {
        namespace Line = CommandRoads::Line;
        const bool storesNothing = seen.line == Line::kTyped || seen.line == Line::kAsked || seen.line == Line::kNothing
                                   || seen.line.startsWith(QLatin1String("voice command: "));
        return storesNothing ? QString() : seen.told() + QStringLiteral(", not words that change no file");
    });
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong:\n" << wrong.join(u'\n').toStdString();
}

}  // namespace
}  // namespace ploxen
