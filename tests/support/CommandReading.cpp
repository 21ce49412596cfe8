/*
 * Reads one spoken sentence with the application's own detectors and boils the result down to a
 * single line of text; no command is carried out. A preflight cuts the words to a command text
 * where it can. Under the agent chord the native voice plan alone decides the line; in other modes
 * the command grammar is asked first, then commandRoute builds a routing snapshot whose fields are
 * tested in a fixed order, the first one set giving the line. Reminders are read against a fixed
 * moment instead of the running clock, so their lines stay the same from run to run.
 */
#include "support/CommandReading.h"

#include "agent/AssistantActionRouter.h"
#include "agent/TuskelFolderResolver.h"
#include "commands/CommandParser.h"
#include "commands/CountdownTimerIntentDetector.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/TextTransformRequestAssembly.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranscriptionCommandRouting.h"
#include "commands/transform/TextTransformCommand.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "research/FinanceAnswerService.h"
#include "research/MathAnswerService.h"
#include "research/TimeAnswerService.h"
#include "research/WeatherAnswerService.h"

#include <QDateTime>
#include <QTimeZone>

namespace ploxen::test {

namespace {

namespace Routing = ploxen::TranscriptionCommandRoutingCoordinator;


QString paddingTimerKind(TimerIntentAction::Kind kind)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added. Such a kind would read as an empty string, leaving a bare "timer: " in
    // the line.
    switch (kind) {
    case TimerIntentAction::Kind::startWork: return QStringLiteral("start work timer");
    case TimerIntentAction::Kind::startCountdown: return QStringLiteral("start countdown");
    case TimerIntentAction::Kind::openPanel: return QStringLiteral("open timer panel");
    case TimerIntentAction::Kind::pause: return QStringLiteral("pause");
    case TimerIntentAction::Kind::resume: return QStringLiteral("resume");
    case TimerIntentAction::Kind::stop: return QStringLiteral("stop");
    case TimerIntentAction::Kind::status: return QStringLiteral("status");
    }
    return {};
}

// What the quick answers make of a research topic, asked in the order the answer ladder asks them:
// the device's clock and calendar, the arithmetic (its result), the quote service (the symbol or
// currency pair it asks for) and the weather (the place the geocoder hears); else the topic.
QString quickAnswerReading(const ResearchIntent& answer)
{
    // The services get the trimmed topic, while the last line of this function prints the topic as
    // the intent holds it.
    const QString topic = answer.topic.trimmed();
    if (const std::optional<FactualAnswer> time = TimeAnswerService::shared().answer(topic))
        return QStringLiteral("answer: clock ") + time->answer.section(QLatin1Char('\n'), 0, 0);
    const MathAnswerResolution math = MathAnswerService::shared().resolution(topic);
    // Only a solved sum counts; any other outcome falls through to the quotes and the weather. An
    // answer whose first line is "Result: 42" reads "answer: math 42".
    if (math.kind() == MathAnswerResolution::Kind::solved)
        return QStringLiteral("answer: math ") + math.answer()->answer.section(QLatin1Char('\n'), 0, 0).remove(QStringLiteral("Result: "));
    // The topic is only parsed here, no price is asked for. A currency question with an amount
    // reads "answer: fx 100 USD to EUR"; without one the first place stays empty and two spaces
    // follow "fx".
    if (const std::optional<ParsedQuery> quote = FinanceQuoteService::parseQuery(topic)) {
        switch (quote->kind) {
        case ParsedQuery::Kind::stock: return QStringLiteral("answer: quote ") + quote->stockQuery.symbol;
        case ParsedQuery::Kind::fx:
            return QStringLiteral("answer: fx %1 %2 to %3").arg(quote->amount ? QString::number(*quote->amount) : QString(), quote->from, quote->to);
        case ParsedQuery::Kind::crypto: return QStringLiteral("answer: coin ") + quote->coin.symbol;
        }
    }
    if (WeatherAnswerService::looksWeatherQuery(topic))
        return QStringLiteral("answer: weather ") + WeatherAnswerService::extractExplicitLocation(topic).value_or(QStringLiteral("here"));
    return QStringLiteral("answer: %1 %2").arg(toString(answer.source), answer.topic);
}

// What the agent's file plan does: a tidy names the folder it organises and each kind it sends
// somewhere of its own; a move or copy its kinds, source and destination.
QString filePlanReading(const AgentVoiceControlPlan& plan, const QString& command)
{
    // A find whose plan carries no search query does not stop here; it ends in the general
    // "files:" line below.
    if ((plan.operation == QLatin1String("find") || plan.operation == QLatin1String("find_open")) && plan.fileSearchQuery)
        return QStringLiteral("find: ") + AssistantActionRouter::fileSearchHint(*plan.fileSearchQuery).value_or(QString());
    if (plan.operation == QLatin1String("organize_folder")) {
        QString reading = QStringLiteral("organise: ") + (plan.targetRoots.isEmpty() ? plan.paths.join(QLatin1Char(',')) : plan.targetRoots.first());
        // The destinations are read from the command's words, not from the plan. The first
        // extension stands for its whole kind, and value(0) gives an empty string when a kind
        // lists none.
        for (const TuskelFolderResolver::KindDestination& kind : TuskelFolderResolver::kindDestinations(command))
            reading += QStringLiteral(", %1 into %2").arg(kind.extensions.value(0), TuskelFolderResolver::spokenFolderName(kind.destination));
        return reading;
    }
    // Empty lists join to empty strings, so a move with neither types nor targets still prints
    // each label: "from" and "into" stay in place and the tables can compare whole lines.
    return QStringLiteral("files: %1 %2 from %3 into %4")
        .arg(plan.operation.value_or(QString()), plan.fileTypes.join(QLatin1Char(',')), plan.paths.join(QLatin1Char(',')),
             plan.targetRoots.join(QLatin1Char(',')));
}

}  // namespace

Date commandReadingNow()
{
    // Built in the system's zone, so the local hour is 08:00 on whichever machine runs the tests;
    // a reminder for 17:00 that day is then 9 x 3600 = 32400 s ahead.
    return Date::fromDateTime(QDateTime(QDate(2025, 3, 12), QTime(8, 0), QTimeZone::systemTimeZone()));
}

// Each stage feeds the next: the preflight gives the command text, the detectors read it into the
// request, the routing makes the snapshot and the disposition judges that snapshot. The returned
// struct keeps all four, so a test can look at any stage.
CommandRoute commandRoute(const QString& spoken, DictationJobInputMode mode, bool overSelection, std::optional<Date> now)
{
    const Date readAt = now.value_or(commandReadingNow());
    CommandRoute route;
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = spoken;
    asked.inputMode = mode;
    asked.hasExternalSelectionAtPress = overSelection;
    route.preflight = Routing::preflight(asked);
    // A reference to one of two strings, not a copy. The detectors below read this text, while
    // rawText keeps the sentence as it was said.
    const QString& command = route.preflight.intentCommandText.isEmpty() ? spoken : route.preflight.intentCommandText;
    TranscriptionCommandRoutingRequest& request = route.request;
    request.rawText = spoken;
    request.inputMode = mode;
    request.hasSelection = overSelection;
    request.selectionCaptureDirective = route.preflight.selectionCaptureDirectiveCandidate;
    request.preflightCountdownIntent = CountdownTimerIntentDetector::shared().parse(command);
    request.preflightTimerIntent = TimerIntentDetector::shared().parse(command);
    // An unread length is looked for only when neither detector took the command, so a request
    // never holds both a timer command and the complaint that its length was not understood.
    if (!request.preflightCountdownIntent && !request.preflightTimerIntent)
        request.preflightUnreadCountdownLength = TimerIntentDetector::shared().parseUnreadLength(command);
    request.commandModeSplitEnabled = true;
    request.mentionsVisibleContent = route.preflight.mentionsVisibleContent;
    Routing::Detectors detectors = Routing::Detectors::live();
    // Replaces the live reminder parser before routing. The moment is captured by value, and the
    // same detectors go to the disposition below, so both stages read a reminder alike.
    detectors.parseReminder = [readAt](const QString& text) { return ReminderIntentDetector::shared().parse(text, readAt); };
    route.snapshot = Routing::route(request, route.preflight, detectors);
    route.disposition = Routing::postRouteDisposition(request, route.snapshot, detectors);
    return route;
}

// What the application's readers make of one spoken command, in the order the completion flow
// asks them: the voice-command grammar (notes, voice edits), then the time commands, reminders,
// quick answers, translations and the other text transforms of the routing snapshot (of the
// selection, or of the screen when the command is about it); for the agent chord, the file plan.
// One line, so that a failure shows what was read instead.
QString commandReading(const QString& spoken, DictationJobInputMode mode, bool overSelection)
{
    TranscriptionCommandPreflightRequest asked;
    asked.rawText = spoken;
    asked.inputMode = mode;
    asked.hasExternalSelectionAtPress = overSelection;
    const TranscriptionCommandPreflightSnapshot preflight = Routing::preflight(asked);
    const QString& command = preflight.intentCommandText.isEmpty() ? spoken : preflight.intentCommandText;

    if (mode == DictationJobInputMode::agentCommand) {
        AssistantActionRouter::VoicePlanContext context;
        // No earlier messages and nothing to undo, so through these two callbacks the plan learns
        // nothing from a former turn.
        context.recentUserMessages = [] { return QStringList(); };
        context.hasUndoableTask = [] { return false; };
        const std::optional<AgentVoiceControlPlan> plan = AssistantActionRouter::nativeVoicePlan(command, context);
        if (!plan)
            return QStringLiteral("nothing");
        return filePlanReading(*plan, command);
    }
    if (const auto parsed = CommandParser::parse(command, CommandParser::SettingsSnapshot(false, true, {}, {}))) {
        if (parsed->first.kind() == VoiceCommand::Kind::note)
            return QStringLiteral("note: ") + parsed->first.text();
        if (parsed->first.kind() == VoiceCommand::Kind::replaceLastSentence)
            return QStringLiteral("replace last sentence with: ") + parsed->first.text();
        // Several edits said at once carry their number: three edits under one rule end in "x3", a
        // single one shows the rule's name alone.
        if (parsed->first.editCount() > 1)
            return QStringLiteral("voice command: %1 x%2").arg(parsed->second.matchedRule).arg(parsed->first.editCount());
        return QStringLiteral("voice command: ") + parsed->second.matchedRule;
    }

    const TranscriptionCommandRoutingSnapshot s = commandRoute(spoken, mode, overSelection).snapshot;
    if (s.countdownIntent)
        return QStringLiteral("countdown: %1 s").arg(s.countdownIntent->seconds);
    if (s.timerIntent) {
        // A command that names no timer has the target running and gets no suffix, so "pause"
        // alone and a pause of the countdown give different lines.
        switch (s.timerIntent->action.target()) {
        case TimerTarget::running: return QStringLiteral("timer: ") + paddingTimerKind(s.timerIntent->action.kind());
        case TimerTarget::countdown: return QStringLiteral("timer: ") + paddingTimerKind(s.timerIntent->action.kind()) + QStringLiteral(" countdown");
        case TimerTarget::workTimer: return QStringLiteral("timer: ") + paddingTimerKind(s.timerIntent->action.kind()) + QStringLiteral(" work timer");
        }
    }
    if (s.reminderIntent) {
        // An unread time and a repeat that cannot be kept are reported before dueAt is looked at,
        // so no clock time appears in those lines.
        if (s.reminderIntent->unreadTime)
            return QStringLiteral("reminder: %1, time unread").arg(s.reminderIntent->text);
        if (s.reminderIntent->unkeptRepeat)
            return QStringLiteral("reminder: %1, repeat unkept").arg(s.reminderIntent->text);
        const double in = s.reminderIntent->dueAt.secondsSinceReferenceDate() - commandReadingNow().secondsSinceReferenceDate();
        const QString at = s.reminderIntent->dueAt.toDateTime().toLocalTime().toString(QStringLiteral("HH:mm"));
        // Zero counts as passed: a reminder for exactly 08:00, read at 08:00, says "already
        // passed" and not "in 0 s".
        if (in <= 0)
            return QStringLiteral("reminder: %1 at %2, already passed").arg(s.reminderIntent->text, at);
        const QString reading = QStringLiteral("reminder: %1 at %2 (in %3 s)")
                                    .arg(s.reminderIntent->text,
                                         s.reminderIntent->dueAt.toDateTime().toLocalTime().toString(QStringLiteral("HH:mm")))
                                    .arg(in);
        if (s.reminderIntent->recurrence)
            return reading + QStringLiteral(" every %1 min").arg(s.reminderIntent->recurrence->intervalMinutes());
        return reading;
    }
    // Reached only when no countdown, timer command or reminder was read, since each of those has
    // returned by now.
    if (const std::optional<TimeCommandRefusal>& refused = s.timeCommandRefusal)
        return (refused->kind == TimeCommandRefusal::Kind::reminderWithoutWording ? QStringLiteral("refused: reminder at %1, nothing to remind of")
                                                                                  : QStringLiteral("refused: countdown of %1"))
            .arg(refused->words);
    if (const std::optional<ResearchIntent>& answer = s.effectiveResearchIntent())
        return quickAnswerReading(*answer);
    // Translations share composedTextCommandIntent with the other transforms, so they are taken
    // out first and show their target language instead of a transform's kind.
    if (s.hasTranslateIntent())
        return QStringLiteral("translate: ") + s.composedTextCommandIntent.targetLanguage.value_or(QString());
    const ComposedTextCommandIntent& transform = s.composedTextCommandIntent;
    if (s.hasComposedTextUtilityIntent()
        && DictationProcessingPolicy::shouldAttemptSelectedTextTransform({false, false, s.hasPromptEnhanceIntent, s.hasCodingIntent},
                                                                         transform)) {
        const QString kind = TextTransforms::rawValue(TextTransformCommand::kind(transform, s.hasMessageIntent()));
        // The screen comes before the tone: a rewrite of what is on the screen reads "screen:
        // rewrite" even when a tonality was named, which shows only for the other rewrites.
        if (TextTransformRequestAssembly::shouldCaptureVisibleContent(transform, preflight.mentionsVisibleContent))
            return QStringLiteral("screen: ") + kind;
        if (kind == QLatin1String("rewrite") && transform.tonality)
            return QStringLiteral("transform: rewrite ") + *transform.tonality;
        return QStringLiteral("transform: ") + kind;
    }
    // Also the end for a text command that the policy above declines, not just for words that no
    // reader knew.
    return QStringLiteral("nothing");
}


}  // namespace ploxen::test
