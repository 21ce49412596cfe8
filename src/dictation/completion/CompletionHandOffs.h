#pragma once

// What the completion driver hands to the subsystems that own spoken commands: the command
// preflight and routing of intent detection, voice commands, translation, agent commands and the
// assistant's answers to AI commands. A subsystem that takes part implements these; the default
// bodies answer as absent subsystems: no command is recognised (plain dictation stays dictation, an
// AI command finds no answer), and a hand-off that nobody takes returns false, so the driver ends the
// cycle saying the feature is unavailable. Main thread.

#include "dictation/DictationCycle.h"
#include "dictation/PendingTranscriptionJob.h"
#include "dictation/completion/GeneralAssistantRequestIntent.h"
#include "agent/SelectionCaptureRoutingPolicy.h"
#include "notes/timers/TimeCommandIntents.h"
#include "text/ComposedTextCommandIntent.h"

#include <QString>

#include <memory>
#include <optional>

namespace ploxen {

struct AgentCommandRequest;
struct DictationProcessingRecord;
// Intent detection's full answer for one transcript; the completion flow carries it to the work
// of other subsystems without reading it.
struct TranscriptionCommandRoutingSnapshot;

class CompletionHandOffs {
public:
    // The command preflight's answer for one transcript.
    struct CommandPreflight {
        bool isPlainFnDictation = false;
        QString normalizedCommandText;
        // The command as the command readers take it: without the fillers, politeness and
        // preamble said around it. Empty when the words are plain dictation.
        QString intentCommandText;
        bool mentionsVisibleContent = false;
        // The save-as directive inferred for a command recording; none for plain dictation.
        std::optional<SelectionCaptureDirective> selectionCaptureDirectiveCandidate;
        bool hasExplicitDictationUtilityTrigger = false;
        bool shouldRunCommandParser = false;
        bool shouldPreferSelectionCaptureRouting = false;
    };

    // The intents command routing found, as route planning and the post-transcription task read them.
    struct CommandRouting {
        bool hasMessageIntent = false;
        bool hasResearchIntent = false;
        bool hasResearchFollowUpIntent = false;
        bool hasTranslateIntent = false;
        bool hasGrammarCorrectIntent = false;
        bool canRunRephraseIntent = false;
        bool hasPromptEnhanceIntent = false;
        bool hasSelectionCaptureDirective = false;
        // What a selection or screen capture is saved as, when the transcript asks for one.
        std::optional<SelectionCaptureDirective> selectionCaptureDirective;
        bool hasReminderIntent = false;
        // "add this to my calendar" over a selection: the selected text names the event.
        bool addsSelectionToCalendar = false;
        bool hasCountdownIntent = false;
        bool hasTimerIntent = false;
        bool hasCodingIntent = false;
        bool hasAnyUtilityIntent = false;
        // The transcript speaks of what is visible on screen ("summarize this page").
        bool mentionsVisibleContent = false;
        bool hasNonCaptureStructuredUtilityIntent = false;
        // The first processing status of a long recording.
        QString initialProcessingStatusText;

        // What the routing decision logs name. None of it is the user's words: topics and
        // recipients appear as lengths or presence only.
        bool hasMessageRecipient = false;
        double messageConfidence = 0;
        double codingConfidence = 0;
        std::optional<QString> translateTargetLanguage;
        std::optional<ComposedTextCommandIntent> composedTextCommand;
        QString promptEnhanceRouteMode;
        bool promptEnhanceAllowsAI = false;
        bool hasPromptEnhanceKeyword = false;
        struct Research {
            QString source;
            int topicChars = 0;
            int commandChars = 0;
            int limit = 0;
            bool fromFallbackIntent = false;
            bool wasRescued = false;
            bool forcedWebSource = false;
        };
        std::optional<Research> research;
        std::optional<QString> researchFollowUpAction;
        bool composeSuppressesResearch = false;
        // The detected intent's category raw value ("none" when nothing was found) and confidence.
        QString detectedIntentCategory = QStringLiteral("none");
        double detectedIntentConfidence = 0;
        bool allowResearchHotkeyRouting = false;
        bool soundsLikeResearchFollowUp = false;
        bool isLikelyAICommandPhrase = false;
        bool routesAsMath = false;
        // The request a general assistant answer was chosen for.
        std::optional<GeneralAssistantRequestIntent> generalAssistantRequest;
        // The time commands the transcript carries.
        std::optional<CountdownTimerIntent> countdownIntent;
        std::optional<ReminderIntent> reminderIntent;
        std::optional<TimerIntent> timerIntent;
        // A reminder or countdown plainly asked for that cannot be set as said.
        std::optional<TimeCommandRefusal> timeCommandRefusal;
        // What the composing branches hand the prompt enhancer and the message composer.
        QString normalizedCommandText;
        // The command without the padding said around it, as the detectors read it; the spoken
        // brief of a text transform is cut from it. Empty: the words as said.
        QString intentCommandText;
        double promptEnhanceConfidence = 0;
        std::optional<QString> promptEnhanceBody;
        std::optional<QString> messageRecipient;
        std::optional<QString> messageBody;
        std::shared_ptr<const TranscriptionCommandRoutingSnapshot> snapshot;
    };

    // What happens after routing.
    enum class PostRoute { continueRouting, generalAssistant, universalFallback, unrecognized, calendarEvent };

    virtual ~CompletionHandOffs() = default;

    // Without command detection only plain dictation is recognised, and no parser runs.
    virtual CommandPreflight commandPreflight(const QString& text, DictationJobInputMode mode,
                                              bool externalSelectionAtPress, bool thoughtAwareActive)
    {
        Q_UNUSED(externalSelectionAtPress)
        Q_UNUSED(thoughtAwareActive)
        CommandPreflight preflight;
        preflight.isPlainFnDictation = mode == DictationJobInputMode::dictation;
        preflight.normalizedCommandText = text;
        if (!preflight.isPlainFnDictation)
            preflight.intentCommandText = text;
        return preflight;
    }
    // `hasSelection`: text was selected in the target application when the recording began.
    virtual CommandRouting routeCommand(const QString& /*text*/, DictationJobInputMode /*mode*/,
                                        const CommandPreflight& /*preflight*/, bool /*hasSelection*/)
    {
        return {};
    }
    // Without intent detection an AI command can only go to the assistant's universal fallback.
    virtual PostRoute postRouteDisposition(const QString& /*text*/, DictationJobInputMode mode, const CommandRouting& /*routing*/)
    {
        return mode == DictationJobInputMode::aiCommand ? PostRoute::universalFallback : PostRoute::continueRouting;
    }

    // Each takes the transcript over and ends the cycle itself; false when nobody takes it.
    virtual bool handleTranslateModeTranscription(const QString& /*text*/, const std::optional<QString>& /*sourceLanguageHint*/,
                                                  const DictationCycleID& /*cycle*/)
    {
        return false;
    }
    // Starts the agent command's task, which ends the cycle. `heard`: the processing record of the
    // words as heard, for an answer the History page keeps.
    virtual bool runAgentCommand(const AgentCommandRequest& /*request*/, bool /*recordHistory*/, const DictationCycleID& /*cycle*/,
                                 const DictationProcessingRecord& /*heard*/)
    {
        return false;
    }
    // Whether the file manager has items selected that `question` points at, and the name of the
    // application in front.
    virtual bool hasFileManagerSelection(const QString& /*question*/) { return false; }
    virtual std::optional<QString> frontmostApplicationName() { return std::nullopt; }
    // A model's answer to the words; `historyEntry`, when given, is the entry the words were
    // recorded under, whose text becomes the answer's once there is one.
    virtual bool handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& /*request*/, const QString& /*rawPrompt*/,
                                               const std::optional<QString>& /*languageHint*/, bool /*autoInject*/,
                                               const DictationCycleID& /*cycle*/, const std::optional<QUuid>& /*historyEntry*/)
    {
        return false;
    }
    virtual bool handleUniversalAICommandFallback(const QString& /*rawPrompt*/, const QString& /*query*/,
                                                  const DictationCycleID& /*cycle*/, const std::optional<QUuid>& /*historyEntry*/)
    {
        return false;
    }
    // Whether a command asks to put an event in the calendar ("add lunch with Anna tomorrow at noon
    // to my calendar"); the agent's keys ask this, as they take no routing.
    virtual bool asksForCalendarEvent(const QString& /*commandText*/) { return false; }
    // The calendar request as a card in the assistant chat that waits for the user's click (the
    // time it names read now, once); `historyEntry`, when given, is the entry the words were
    // recorded under, which says what became of them. `selectedText`, when given, is the text
    // selected as the command was said, which "add this to my calendar" makes the event of.
    virtual bool handleCalendarEventRequest(const QString& /*rawText*/, const QString& /*commandText*/, const DictationCycleID& /*cycle*/,
                                            const std::optional<QUuid>& /*historyEntry*/,
                                            const std::optional<QString>& /*selectedText*/ = std::nullopt)
    {
        return false;
    }
    // Whether the words said ask for a to-do ("put oat milk on my to-do list", "I need to remember
    // to renew the car tax, add it as a task"), read as the chat reads the same words typed.
    virtual bool asksForToDo(const QString& /*rawText*/) { return false; }
    // The to-do made as the chat makes it, the request and its reply kept in the chat; the cycle
    // ends saying what became of it. `historyEntry`, when given, is the entry the words were
    // recorded under; `selectedText`, another application's text selected at the press, is the
    // to-do where the words only point at one ("add this to my to-do list").
    virtual bool handleToDoRequest(const QString& /*rawText*/, const DictationCycleID& /*cycle*/, const std::optional<QUuid>& /*historyEntry*/,
                                   const std::optional<QString>& /*selectedText*/)
    {
        return false;
    }
    // Whether the words said ask to move one of the user's notes to one of their drawers ("move my
    // note about the spare key to Work"), read as the chat reads the same words typed.
    virtual bool asksToMoveANote(const QString& /*rawText*/) { return false; }
    // The chat holds the request and offers the move's card as its own typed turn would (or says
    // why there is none); the move waits for the user's click there. The cycle ends with the chat
    // showing it. `historyEntry`, when given, is the entry the words were recorded under.
    virtual bool handleNoteMoveRequest(const QString& /*rawText*/, const DictationCycleID& /*cycle*/,
                                       const std::optional<QUuid>& /*historyEntry*/)
    {
        return false;
    }
    virtual bool presentUnrecognizedAICommandSuggestions(const QString& /*rawTranscription*/,
                                                         const QString& /*normalizedCommandText*/,
                                                         const DictationCycleID& /*cycle*/)
    {
        return false;
    }
};

}  // namespace ploxen
