#pragma once

// What the completion driver hands to the subsystems that own spoken commands: the command
// preflight and routing of intent detection, voice commands, translation, agent commands and the
// assistant's answers to AI commands. A subsystem that takes part implements these; the default
// bodies answer as absent subsystems: no command is recognised (plain dictation stays dictation, an
// AI command finds no answer), and a hand-off that nobody takes returns false, so the driver ends the
// cycle saying the feature is unavailable. Main thread.

#include "dictation/DictationCycle.h"
#include "dictation/PendingTranscriptionJob.h"

#include <QString>

#include <optional>

namespace ploxen {

class CompletionHandOffs {
public:
    // The command preflight's answer for one transcript.
    struct CommandPreflight {
        bool isPlainFnDictation = false;
        QString normalizedCommandText;
        bool mentionsVisibleContent = false;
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
        bool hasReminderIntent = false;
        bool hasCountdownIntent = false;
        bool hasTimerIntent = false;
        bool hasCodingIntent = false;
        bool hasAnyUtilityIntent = false;
        bool hasNonCaptureStructuredUtilityIntent = false;
        // The first processing status of a long recording.
        QString initialProcessingStatusText;
    };

    // What happens after routing.
    enum class PostRoute { continueRouting, generalAssistant, universalFallback, unrecognized };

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
        return preflight;
    }
    // Runs a spoken voice command when the text holds one; true when it was taken (the command's
    // code then ends the cycle).
    virtual bool handleVoiceCommand(const QString& /*text*/, DictationJobInputMode /*mode*/, const DictationCycleID& /*cycle*/)
    {
        return false;
    }
    virtual CommandRouting routeCommand(const QString& /*text*/, DictationJobInputMode /*mode*/,
                                        const CommandPreflight& /*preflight*/)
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
    virtual bool runAgentCommand(const QString& /*text*/, bool /*recordHistory*/, const DictationCycleID& /*cycle*/)
    {
        return false;
    }
    virtual bool handleGeneralAssistantRequest(const QString& /*rawPrompt*/, const std::optional<QString>& /*languageHint*/,
                                               bool /*autoInject*/, const DictationCycleID& /*cycle*/)
    {
        return false;
    }
    virtual bool handleUniversalAICommandFallback(const QString& /*rawPrompt*/, const QString& /*query*/,
                                                  const DictationCycleID& /*cycle*/)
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
