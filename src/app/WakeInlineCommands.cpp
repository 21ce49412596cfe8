#include "app/WakeInlineCommands.h"

#include "app/live/LiveAssistantActions.h"
#include "assistant/AssistantChatTurns.h"
#include "commands/CommandParser.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/IntentRouter.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/RephraseIntentDetector.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranscriptionCommandRouting.h"
#include "commands/TranslateIntentDetector.h"
#include "research/ResearchIntentDetector.h"
#include "settings/SettingsStore.h"
#include "text/MultilingualCommandLexicon.h"

#include <QDateTime>

namespace ploxen::WakeInlineCommands {

void bind(WakeInlineRouting::Operations& ops, const SettingsStore& settings)
{
    ops.commandText = [](const QString& words) { return TranscriptionCommandRoutingCoordinator::spokenCommandText(words); };
    const SettingsStore* store = &settings;
    ops.grammarDetects = [store](const QString& command) {
        return CommandParser::parse(command, CommandParser::SettingsSnapshot(*store)).has_value();
    };
    ops.countdownDetects = [](const QString& command) { return CountdownTimerIntentDetector::shared().parse(command).has_value(); };
    // A reminder or countdown that cannot be set as said is still the command it plainly is: the
    // keys' routing says why none is set.
    ops.timerDetects = [](const QString& command) {
        const TimerIntentDetector& timers = TimerIntentDetector::shared();
        return timers.parse(command).has_value() || timers.parseUnreadLength(command).has_value();
    };
    ops.reminderDetects = [](const QString& command) {
        const ReminderIntentDetector& reminders = ReminderIntentDetector::shared();
        // So is a question that opens with "remind me" ("erinnere mich, wie ..."): the keys answer it.
        return reminders.parse(command).has_value()
               || reminders.parseTimeWithoutWording(command, Date::fromDateTime(QDateTime::currentDateTimeUtc())).has_value()
               || ReminderIntentDetector::asksAQuestion(command);
    };
    ops.calendarEventDetects = [](const QString& command) {
        return TranscriptionCommandRoutingCoordinator::calendarEventRequest(command).has_value();
    };
    // A to-do, or the to-do list asked for: the keys hand either to the chat.
    ops.toDoDetects = [](const QString& words) {
        return LiveAssistantActions::toDoRequest(words).has_value() || LiveAssistantActions::asksForTheToDoList(words);
    };
    // A note's move, or one the chat refuses in words (a place that is no drawer): the keys hand
    // either to the chat, as they read it.
    ops.noteMoveDetects = [store](const QString& words) {
        QList<AssistantNamedNotes::Note> notes;
        for (const NoteEntry& note : store->notes.get())
            notes.append({note.id, note.text, note.categoryName()});
        return AssistantChatTurns::asksToMoveANote(words, store->customNoteCategories.get(), notes);
    };
    // The keys' own reading of a message to a name: the request opens with its verb, the name and
    // then the message ("I told Anna that ..." opens with neither).
    ops.messageDetects = [](const QString& command) { return MultilingualCommandLexicon::messageToNameSaid(command).has_value(); };
    ops.researchDetects = [](const QString& command) { return ResearchIntentDetector::shared().parse(command).has_value(); };
    ops.translateDetects = [](const QString& command) {
        return TranslateIntentDetector::shared().parse(command, QStringLiteral("English")).isTranslate;
    };
    ops.rephraseDetects = [](const QString& command) { return RephraseIntentDetector::shared().parse(command).isRephrase; };
    // As the keys' routing takes it: a coding request it is sure of.
    ops.isCodingIntent = [](const QString& command) {
        const DetectedIntent intent = IntentRouter::shared().detectIntent(command);
        return intent.category == IntentCategory::coding && intent.isConfident();
    };
}

}  // namespace ploxen::WakeInlineCommands
