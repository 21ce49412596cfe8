#pragma once

// Routing of one finished transcript: a cheap preflight (is it plain dictation, should the
// voice-command grammar run), then one frozen snapshot holding every intent detector's answer so
// that each later branch reads the same facts, and the post-route disposition of an AI command.
// Plain dictation takes a fast exit and pays for almost no detection. Plain values and pure
// functions; main thread (the detectors keep only constant tables).

#include "commands/CalendarEventIntentDetector.h"
#include "commands/IntentRouter.h"
#include "commands/MessageIntentDetector.h"
#include "commands/PromptEnhanceIntentDetector.h"
#include "commands/RephraseIntentDetector.h"
#include "commands/TranslateIntentDetector.h"
#include "dictation/PendingTranscriptionJob.h"
#include "dictation/completion/GeneralAssistantRequestIntent.h"
#include "agent/SelectionCaptureRoutingPolicy.h"
#include "notes/timers/TimeCommandIntents.h"
#include "platform/Date.h"
#include "research/ResearchCommandCoordinator.h"
#include "text/ComposedTextCommandIntent.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

struct TranscriptionCommandPreflightRequest {
    QString rawText;
    DictationJobInputMode inputMode = DictationJobInputMode::dictation;
    std::optional<SelectionCaptureDirective> explicitSelectionCaptureDirective;
    bool hasExternalSelectionAtPress = false;
    bool isThoughtAwareAnalysisActive = false;
    // The spoken command prefixes ("command ...") and whether command mode takes unprefixed
    // commands: a plain dictation that opens with a prefix, or any plain dictation in that mode,
    // is offered to the voice-command grammar.
    QStringList commandPrefixes;
    bool commandModeWithoutPrefix = false;
};

struct TranscriptionCommandPreflightSnapshot {
    bool isPlainFnDictation = false;
    QString normalizedCommandText;
    // The command as every detector reads it (`CommandPaddingNormalizer::commandText`); empty for
    // plain dictation that no command parser is to see, whose words are not read as a command.
    QString intentCommandText;
    bool mentionsVisibleContent = false;
    std::optional<SelectionCaptureDirective> selectionCaptureDirectiveCandidate;
    bool hasExplicitDictationUtilityTrigger = false;
    bool shouldRunCommandParser = false;
    bool shouldPreferSelectionCaptureRouting = false;
    friend bool operator==(const TranscriptionCommandPreflightSnapshot&, const TranscriptionCommandPreflightSnapshot&) = default;
};

struct TranscriptionCommandRoutingRequest {
    QString rawText;
    DictationJobInputMode inputMode = DictationJobInputMode::dictation;
    bool hasSelection = false;
    std::optional<SelectionCaptureDirective> selectionCaptureDirective;
    std::optional<CountdownTimerIntent> preflightCountdownIntent;
    std::optional<TimerIntent> preflightTimerIntent;
    // A countdown asked for with a length no one can count ("a few minutes"): its words.
    std::optional<QString> preflightUnreadCountdownLength;
    QString savedTranslationTargetLanguage = QStringLiteral("English");
    bool commandModeSplitEnabled = false;
    bool hasActiveResearchSession = false;
    bool mentionsVisibleContent = false;
};

struct TranscriptionCommandRoutingSnapshot {
    DetectedIntent detectedIntent;
    QString normalizedCommandText;
    // The transcript without the padding around the command, its case and punctuation kept: the
    // text every detector reads. Empty in the snapshot of plain dictation.
    QString intentCommandText;
    // `intentCommandText` normalised as `normalizedCommandText` is, without a leading greeting.
    QString normalizedIntentCommandText;
    std::optional<SelectionCaptureDirective> selectionCaptureDirective;
    bool allowAICommandRouting = false;
    bool allowResearchHotkeyRouting = false;
    bool suppressResearchForCompose = false;
    PromptEnhanceIntentMatch promptEnhanceMatch;
    bool hasPromptEnhanceKeyword = false;
    bool hasPromptEnhanceIntent = false;
    ResearchCommandRoutingDecision researchDecision;
    bool soundsLikeResearchFollowUp = false;
    TranslateIntent translateIntent;
    RephraseIntent rephraseIntent;
    ComposedTextCommandIntent composedTextCommandIntent;
    bool hasRephraseIntent = false;
    MessageIntent resolvedMessageIntent;
    std::optional<CountdownTimerIntent> countdownIntent;
    std::optional<ReminderIntent> reminderIntent;
    std::optional<TimerIntent> timerIntent;
    // A reminder or countdown plainly asked for that none of the above reads ("remind me tomorrow
    // at 8", "set a timer for a few minutes"): said to be refused, never answered as a question.
    std::optional<TimeCommandRefusal> timeCommandRefusal;
    // A request to put an event in the calendar, said on the AI-command keys ("add lunch with Anna
    // tomorrow at noon to my calendar"): it becomes the chat's card that waits for the user's click.
    std::optional<CalendarEventIntent> calendarEventIntent;
    // "add this to my calendar" said over a selection: the event is the selected text's, and it
    // waits as the chat's card all the same.
    bool addsSelectionToCalendar = false;
    bool hasCodingIntent = false;
    std::optional<GeneralAssistantRequestIntent> generalAssistantRequest;
    bool isLikelyAICommandPhrase = false;

    const std::optional<ResearchIntent>& effectiveResearchIntent() const { return researchDecision.effectiveIntent; }
    bool hasResearchIntent() const { return researchDecision.effectiveIntent.has_value(); }
    const std::optional<ResearchFollowUpIntent>& researchFollowUpIntent() const { return researchDecision.followUpIntent; }
    bool hasResearchFollowUpIntent() const { return researchDecision.followUpIntent.has_value(); }
    bool hasTranslateIntent() const { return allowAICommandRouting && composedTextCommandIntent.wantsTranslate; }
    bool hasGrammarCorrectIntent() const { return allowAICommandRouting && composedTextCommandIntent.wantsGrammarCorrect; }
    bool hasSelectionCaptureDirective() const { return selectionCaptureDirective.has_value(); }
    bool hasCountdownIntent() const { return countdownIntent.has_value(); }
    bool hasReminderIntent() const { return reminderIntent.has_value(); }
    bool hasTimerIntent() const { return timerIntent.has_value(); }
    bool hasTimeCommandRefusal() const { return timeCommandRefusal.has_value(); }
    bool hasCalendarEventIntent() const { return calendarEventIntent.has_value() || addsSelectionToCalendar; }
    bool hasMessageIntent() const { return resolvedMessageIntent.isMessage; }
    bool canRunRephraseIntent() const { return hasRephraseIntent; }
    bool hasComposedTextUtilityIntent() const;
    bool hasAnyUtilityIntent() const;
    bool hasStructuredAICommandIntent() const;
    bool hasNonCaptureStructuredUtilityIntent() const;
    bool shouldPreferGeneralAssistantRequest() const;
    QString initialProcessingStatusText() const;

    friend bool operator==(const TranscriptionCommandRoutingSnapshot&, const TranscriptionCommandRoutingSnapshot&) = default;
};

// What happens after routing: the general assistant answers, the universal fallback takes the
// cleaned query, a calendar request waits as the chat's card, routing goes on with the branch the
// snapshot selects, or nothing can handle it.
struct TranscriptionCommandPostRouteDisposition {
    enum class Kind { generalAssistant, universalFallback, continueRouting, unrecognized, calendarEvent };
    Kind kind = Kind::continueRouting;
    std::optional<GeneralAssistantRequestIntent> request;  // generalAssistant
    QString query;                                        // universalFallback

    friend bool operator==(const TranscriptionCommandPostRouteDisposition&, const TranscriptionCommandPostRouteDisposition&) = default;
};

namespace CommandRoutingPolicy {

bool shouldAllowAICommandRouting(bool isAICommandMode, bool hasSelection, bool hasSelectionCaptureDirectiveCandidate,
                                 bool hasTextTransformIntentCandidate, bool hasTimerIntentCandidate, bool hasCountdownIntentCandidate);
bool isLikelyAICommandPhrase(const QString& text, bool promptEnhanceMatched);
ComposedTextCommandIntent resolvedComposedTextCommandIntent(const ComposedTextCommandIntent& base, const TranslateIntent& directTranslate,
                                                            const RephraseIntent& rephrase, bool allowRouting);

}  // namespace CommandRoutingPolicy

namespace TranscriptionCommandRoutingCoordinator {

// The detectors routing can be given in place of the shared ones (tests, benchmarks).
struct Detectors {
    std::function<PromptEnhanceIntentMatch(const QString&)> detectPromptEnhance;
    std::function<DetectedIntent(const QString&)> detectIntent;
    std::function<std::optional<ResearchIntent>(const QString&)> parseResearchIntent;
    std::function<std::optional<ResearchFollowUpIntent>(const QString&, bool)> parseResearchFollowUp;
    std::function<std::optional<ReminderIntent>(const QString&)> parseReminder;
    // A reminder asked for with its time and nothing to be reminded of: the time as said.
    std::function<std::optional<QString>(const QString&)> parseReminderTimeWithoutWording;
    std::function<std::optional<CalendarEventIntent>(const QString&)> parseCalendarEvent;
    std::function<QString(const QString&)> cleanUniversalQuery;

    // The shared detectors; reminders are read against the current date and locale, calendar
    // events against now in the user's time zone.
    static Detectors live();
};

// The command as a command recording reads it, and every detector after it: said bare, without
// the padding around it (`CommandPaddingNormalizer::commandText`). The wake phrase's words are
// read the same way.
QString spokenCommandText(const QString& rawText);

// Lower-cased, "what's" as "what is", punctuation and letters outside a-z, ä, ö, ü and ß as
// spaces, white space collapsed.
QString normalizeCommandText(const QString& text);

TranscriptionCommandPreflightSnapshot preflight(const TranscriptionCommandPreflightRequest& request,
                                                const Detectors& detectors = Detectors::live());
TranscriptionCommandRoutingSnapshot route(const TranscriptionCommandRoutingRequest& request,
                                          const std::optional<TranscriptionCommandPreflightSnapshot>& preflight,
                                          const Detectors& detectors = Detectors::live());
TranscriptionCommandPostRouteDisposition postRouteDisposition(const TranscriptionCommandRoutingRequest& request,
                                                              const TranscriptionCommandRoutingSnapshot& snapshot,
                                                              const Detectors& detectors = Detectors::live());
// The calendar event a command asks for (`commandText` as the preflight reads it, without its
// padding); none when it asks for none. The AI-command keys and the agent's read it alike.
std::optional<CalendarEventIntent> calendarEventRequest(const QString& commandText, const Detectors& detectors = Detectors::live());
// Every detector answer empty: what plain dictation routes to.
TranscriptionCommandRoutingSnapshot plainDictationSnapshot(const QString& normalizedCommandText);

}  // namespace TranscriptionCommandRoutingCoordinator

}  // namespace ploxen
