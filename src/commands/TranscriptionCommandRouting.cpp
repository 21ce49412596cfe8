#include "commands/TranscriptionCommandRouting.h"

#include "assistant/AnswerRouter.h"
#include "commands/CommandParser.h"
#include "commands/MessageComposeRoutingPolicy.h"
#include "commands/ReminderCommandTable.h"
#include "commands/ReminderIntentDetector.h"
#include "commands/SpokenEditCommands.h"
#include "commands/TextTransformRequestAssembly.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "platform/Regex.h"
#include "research/ResearchIntentDetector.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

#include <QDateTime>
#include <QTimeZone>

namespace ploxen {

namespace {

bool hasComposedUtility(const ComposedTextCommandIntent& intent)
{
    return intent.hasAnyTransform() || intent.wantsHashtags || intent.wantsEmojis || intent.wantsQuotedPhrases || intent.wantsListFormatting;
}

bool isAICommandModeOf(DictationJobInputMode mode)
{
    return mode == DictationJobInputMode::aiCommand || mode == DictationJobInputMode::agentCommand;
}

}  // namespace

// --- Snapshot --------------------------------------------------------------------------------------------

bool TranscriptionCommandRoutingSnapshot::hasComposedTextUtilityIntent() const
{
    return hasComposedUtility(composedTextCommandIntent);
}

bool TranscriptionCommandRoutingSnapshot::hasAnyUtilityIntent() const
{
    return hasResearchIntent() || hasResearchFollowUpIntent()
        || (allowAICommandRouting && (composedTextCommandIntent.wantsTranslate || composedTextCommandIntent.wantsGrammarCorrect))
        || hasPromptEnhanceIntent || hasRephraseIntent || hasReminderIntent() || hasCountdownIntent() || hasTimerIntent()
        || hasTimeCommandRefusal() || hasMessageIntent() || hasCodingIntent || hasSelectionCaptureDirective();
}

bool TranscriptionCommandRoutingSnapshot::hasStructuredAICommandIntent() const
{
    return hasAnyUtilityIntent() || hasComposedTextUtilityIntent();
}

bool TranscriptionCommandRoutingSnapshot::hasNonCaptureStructuredUtilityIntent() const
{
    const bool withoutCapture = hasResearchIntent() || hasResearchFollowUpIntent()
                                || (allowAICommandRouting
                                    && (composedTextCommandIntent.wantsTranslate || composedTextCommandIntent.wantsGrammarCorrect))
                                || hasPromptEnhanceIntent || hasRephraseIntent || hasReminderIntent() || hasCountdownIntent()
                                || hasTimerIntent() || hasTimeCommandRefusal() || hasMessageIntent() || hasCodingIntent;
    return withoutCapture || hasComposedTextUtilityIntent();
}

bool TranscriptionCommandRoutingSnapshot::shouldPreferGeneralAssistantRequest() const
{
    return IntentRouter::isStandaloneDraftRequest(composedTextCommandIntent) && !hasAnyUtilityIntent();
}

QString TranscriptionCommandRoutingSnapshot::initialProcessingStatusText() const
{
    const ComposedTextCommandIntent& c = composedTextCommandIntent;
    if (resolvedMessageIntent.isMessage)
        return QStringLiteral("Preparing email...");
    if (hasResearchIntent() || hasResearchFollowUpIntent())
        return QStringLiteral("Researching...");
    if (allowAICommandRouting && c.wantsTranslate) {
        const QString language = TextTools::trimmed(c.targetLanguage.value_or(QString()));
        return QStringLiteral("Translating to ") + (language.isEmpty() ? QStringLiteral("English") : language) + QStringLiteral("...");
    }
    if (c.wantsAnalyze)
        return QStringLiteral("Analyzing...");
    if (allowAICommandRouting && c.wantsGrammarCorrect)
        return QStringLiteral("Correcting grammar...");
    if (hasPromptEnhanceIntent)
        return QStringLiteral("Enhancing prompt...");
    if (hasRephraseIntent)
        return QStringLiteral("Rephrasing selection...");
    if (hasReminderIntent())
        return QStringLiteral("Setting reminder...");
    if (hasCountdownIntent())
        return QStringLiteral("Starting timer...");
    if (hasTimerIntent())
        return QStringLiteral("Updating timer...");
    if (hasCodingIntent)
        return QStringLiteral("Building coding prompt...");
    return QStringLiteral("Processing...");
}

// --- Policies ---------------------------------------------------------------------------------------------

namespace CommandRoutingPolicy {

bool shouldAllowAICommandRouting(bool isAICommandMode, bool hasSelection, bool hasSelectionCaptureDirectiveCandidate,
                                 bool hasTextTransformIntentCandidate, bool hasTimerIntentCandidate, bool hasCountdownIntentCandidate)
{
    return isAICommandMode || hasSelection || hasSelectionCaptureDirectiveCandidate || hasTextTransformIntentCandidate
        || hasTimerIntentCandidate || hasCountdownIntentCandidate;
}

bool isLikelyAICommandPhrase(const QString& text, bool promptEnhanceMatched)
{
    if (promptEnhanceMatched)
        return true;
    static const char* const prefixes[] = {
        "research", "find ", "nearest ", "summarize", "summarise", "summary ", "fass ", "fasse ", "translate", "übersetze", "übersetz",
        "grammar", "correct grammar", "fix grammar", "korrigiere die grammatik", "grammatik korrigieren", "verbessere die grammatik",
        "analyze", "analyse", "analysiere", "rephrase", "write ", "reply ", "what is the latest news", "latest news", "news today",
        "how to ", "how do i ", "how can i ", "remind me ", "erinnere mich ", "reminder for ", "reminder to ", "set reminder ",
        "set a reminder ", "erinnerung an ", "timer ", "start timer", "start work timer", "start worktracker", "start work tracker",
        "worktimer ", "work timer ", "work tracker ", "set a timer", "setze einen timer", "pause timer", "resume timer", "stop timer"};
    for (const char* prefix : prefixes) {
        if (text.startsWith(QString::fromUtf8(prefix)))
            return true;
    }
    static const char* const phrases[] = {"near me", "screen summary", "screen analysis", "what do you see on the screen",
                                          "what is on the screen", "what's on the screen", "bullet points", "top 3", "top three",
                                          "action points", "key points", " timer"};
    for (const char* phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

ComposedTextCommandIntent resolvedComposedTextCommandIntent(const ComposedTextCommandIntent& base, const TranslateIntent& directTranslate,
                                                            const RephraseIntent& rephrase, bool allowRouting)
{
    if (!allowRouting)
        return ComposedTextCommandIntent{};
    ComposedTextCommandIntent out = base;
    out.wantsTranslate = base.wantsTranslate || directTranslate.isTranslate;
    if (out.wantsTranslate)
        out.targetLanguage = base.targetLanguage && !base.targetLanguage->isEmpty() ? base.targetLanguage
                                                                                    : std::optional(directTranslate.targetLanguage);
    else
        out.targetLanguage.reset();
    out.wantsRephrase = base.wantsRephrase || rephrase.isRephrase;
    out.tonality = base.tonality ? base.tonality : (rephrase.isRephrase ? std::optional(toString(rephrase.tonality)) : std::nullopt);
    return out;
}

}  // namespace CommandRoutingPolicy

// --- Coordinator ------------------------------------------------------------------------------------------

namespace TranscriptionCommandRoutingCoordinator {

Detectors Detectors::live()
{
    Detectors d;
    d.detectPromptEnhance = [](const QString& text) { return PromptEnhanceIntentDetector::shared().detect(text); };
    d.detectIntent = [](const QString& text) { return IntentRouter::shared().detectIntent(text); };
    d.parseResearchIntent = [](const QString& text) { return ResearchIntentDetector::shared().parse(text); };
    d.parseResearchFollowUp = [](const QString& text, bool heuristic) { return ResearchIntentDetector::shared().parseFollowUp(text, heuristic); };
    d.parseReminder = [](const QString& text) { return ReminderIntentDetector::shared().parse(text); };
    d.parseReminderTimeWithoutWording = [](const QString& text) -> std::optional<QString> {
        const ReminderIntentDetector& reminders = ReminderIntentDetector::shared();
        if (const auto alone = reminders.parseTimeWithoutWording(text, Date::fromDateTime(QDateTime::currentDateTimeUtc())))
            return alone->words;
        return std::nullopt;
    };
    d.parseCalendarEvent = [](const QString& text) {
        return CalendarEventIntentDetector::parse(text, Date::fromDateTime(QDateTime::currentDateTimeUtc()), QTimeZone::systemTimeZone());
    };
    d.cleanUniversalQuery = [](const QString& text) { return AnswerRouter::cleanedUniversalCommandQuery(text); };
    return d;
}

QString normalizeCommandText(const QString& text)
{
    static const Regex whatIs(QStringLiteral(R"(\bwhat's\b)"), Regex::CaseInsensitive);
    static const Regex whats(QStringLiteral(R"(\bwhats\b)"), Regex::CaseInsensitive);
    static const Regex others(QStringLiteral(R"([^a-z0-9äöüß\s])"));
    static const Regex spaces(QStringLiteral(R"(\s+)"));
    QString out = text.toLower();
    out = whats.replace(whatIs.replace(out, QStringLiteral("what is")), QStringLiteral("what is"));
    out = others.replace(out, QStringLiteral(" "));
    return TextTools::trimmed(spaces.replace(out, QStringLiteral(" ")));
}

// A voice edit or line break said whole after a preamble ("I made a typo, so scratch that") is a
// command of its own.
QString spokenCommandText(const QString& raw)
{
    return CommandPaddingNormalizer::commandText(raw, [](const QString& command) {
        static const Regex others(QStringLiteral(R"([^a-z0-9äöüß\s])"));
        static const Regex spaces(QStringLiteral(R"(\s+)"));
        const QString normalized =
            TextTools::trimmed(spaces.replace(others.replace(command.toLower(), QStringLiteral(" ")), QStringLiteral(" ")));
        return SpokenEditCommands::detect(normalized).has_value() || SpokenEditCommands::isLayoutCommand(normalized);
    });
}

namespace {

// At most as many words as the longest spoken save command ("save the selected text as a note
// for later").
bool isShortCommand(const QString& rawText)
{
    return SelectionCaptureRoutingPolicy::canonicalCaptureText(rawText).split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 9;
}

// The normalised text without the fillers a speaker opens with ("er note to self ...", "um take a
// note ...") and without the application addressed by name ("hey ploxen take a note ..."): the
// triggers of plain dictation are read after them, as the command is.
QString withoutLeadingFillers(const QString& normalized)
{
    static const Regex fillers(QStringLiteral(R"(^(?:(?:um+|uh+m*|er+m*|ah+|eh+m?|hm+|mhm+|ähm?|öhm)\s+)+)"));
    static const Regex address(QStringLiteral("^(?:") + CommandPaddingNormalizer::addressPattern() + QStringLiteral(")"), Regex::CaseInsensitive);
    return address.replaceFirst(fillers.replaceFirst(normalized, QString()), QString());
}

}  // namespace

TranscriptionCommandPreflightSnapshot preflight(const TranscriptionCommandPreflightRequest& request, const Detectors& detectors)
{
    TranscriptionCommandPreflightSnapshot snapshot;
    snapshot.isPlainFnDictation = request.inputMode == DictationJobInputMode::dictation;
    // A command recording is read as the command said bare; plain dictation keeps its words, and
    // only the triggers of the voice-command grammar are looked for in them.
    if (!snapshot.isPlainFnDictation)
        snapshot.intentCommandText = spokenCommandText(request.rawText);
    const QString& commandText = snapshot.isPlainFnDictation ? request.rawText : snapshot.intentCommandText;
    snapshot.mentionsVisibleContent =
        TextTransformRequestAssembly::mentionsVisibleContent(commandText, request.hasExternalSelectionAtPress);
    if (!snapshot.isPlainFnDictation)
        snapshot.selectionCaptureDirectiveCandidate = SelectionCaptureRoutingPolicy::inferredDirective(
            commandText, request.explicitSelectionCaptureDirective, request.hasExternalSelectionAtPress);
    else if (request.hasExternalSelectionAtPress && isShortCommand(request.rawText))
        // "Save this as a note" said over selected text asks to keep the selection; typed, it
        // would replace it. A longer dictation is the user's words.
        snapshot.selectionCaptureDirectiveCandidate = SelectionCaptureRoutingPolicy::inferredDirective(
            request.rawText, request.explicitSelectionCaptureDirective, true);
    snapshot.normalizedCommandText = normalizeCommandText(request.rawText);
    const PromptEnhanceIntentMatch match = detectors.detectPromptEnhance(snapshot.normalizedCommandText);
    // A note said with words of its own over selected text is that note ("save note: dentist on
    // Friday"); "save this as a note" keeps the selection.
    const std::optional<QString> noteBody =
        snapshot.selectionCaptureDirectiveCandidate ? CommandParser::extractNoteIntentBody(request.rawText) : std::nullopt;
    const bool ownWordsNote = noteBody && DictationProcessingPolicy::noteCarriesItsOwnWords(*noteBody);
    snapshot.hasExplicitDictationUtilityTrigger = DictationProcessingPolicy::hasExplicitDictationUtilityTrigger(
        withoutLeadingFillers(snapshot.normalizedCommandText), match.isMatch,
        snapshot.selectionCaptureDirectiveCandidate.has_value() && !ownWordsNote);
    // "New line" or "new paragraph" said as a whole dictation asks for the break itself, which a
    // dictation of nothing else would lose to trimming.
    bool spokenCommand = request.commandModeWithoutPrefix || SpokenEditCommands::isLayoutCommand(snapshot.normalizedCommandText);
    for (const QString& prefix : request.commandPrefixes)
        spokenCommand = spokenCommand || snapshot.normalizedCommandText.startsWith(prefix.toLower() + QLatin1Char(' '));
    snapshot.shouldRunCommandParser =
        (DictationProcessingPolicy::shouldRunPlainFnCommandParser(snapshot.isPlainFnDictation, snapshot.hasExplicitDictationUtilityTrigger)
         || spokenCommand)
        && !request.isThoughtAwareAnalysisActive;
    // Plain dictation offered to the grammar is read as a command from here on.
    if (snapshot.isPlainFnDictation && snapshot.shouldRunCommandParser)
        snapshot.intentCommandText = spokenCommandText(request.rawText);
    snapshot.shouldPreferSelectionCaptureRouting =
        snapshot.selectionCaptureDirectiveCandidate.has_value() || (snapshot.mentionsVisibleContent && !snapshot.isPlainFnDictation);
    return snapshot;
}

std::optional<CalendarEventIntent> calendarEventRequest(const QString& commandText, const Detectors& detectors)
{
    if (!detectors.parseCalendarEvent || TextTools::trimmed(commandText).isEmpty())
        return std::nullopt;
    return detectors.parseCalendarEvent(commandText);
}

TranscriptionCommandRoutingSnapshot plainDictationSnapshot(const QString& normalizedCommandText)
{
    TranscriptionCommandRoutingSnapshot snapshot;
    snapshot.normalizedCommandText = normalizedCommandText;
    snapshot.normalizedIntentCommandText = normalizedCommandText;
    return snapshot;
}

TranscriptionCommandRoutingSnapshot route(const TranscriptionCommandRoutingRequest& request,
                                          const std::optional<TranscriptionCommandPreflightSnapshot>& preflight,
                                          const Detectors& detectors)
{
    const QString& raw = request.rawText;
    const QString normalized = preflight ? preflight->normalizedCommandText : normalizeCommandText(raw);
    const bool dictationMode = request.inputMode == DictationJobInputMode::dictation;
    // Plain dictation may leave at once; what it is tested on for that is the words as said.
    const bool mayTakePlainExit = preflight && preflight->isPlainFnDictation && !preflight->hasExplicitDictationUtilityTrigger
                                  && !preflight->shouldRunCommandParser && dictationMode && !request.hasSelection
                                  && !request.selectionCaptureDirective && !request.preflightCountdownIntent
                                  && !request.preflightTimerIntent && !request.mentionsVisibleContent;
    const auto commandTextOf = [&] {
        return preflight && !preflight->intentCommandText.isEmpty() ? preflight->intentCommandText
                                                                    : spokenCommandText(raw);
    };
    QString command = mayTakePlainExit ? raw : commandTextOf();
    bool explicitCompose = false;
    ComposedTextCommandIntent composed;
    ComposedTextCommandIntent exitCandidate;
    const auto detectComposed = [&] {
        explicitCompose = MessageComposeRoutingPolicy::hasExplicitComposePrefix(command);
        composed = IntentRouter::shared().detectComposedTextCommand(command, request.savedTranslationTargetLanguage);
        // In plain dictation a tone word alone ("what kind of day") asks for nothing: only an
        // explicit rewrite, translation or correction makes a dictation a command.
        exitCandidate = composed;
        if (dictationMode && composed.tonality && !RephraseIntentDetector::shared().parse(command).isRephrase) {
            exitCandidate.tonality.reset();
            exitCandidate.wantsRephrase = false;
        }
    };
    detectComposed();
    if (mayTakePlainExit) {
        if (!explicitCompose && !hasComposedUtility(exitCandidate))
            return plainDictationSnapshot(normalized);
        command = commandTextOf();
        if (command != raw)
            detectComposed();
    }

    TranscriptionCommandRoutingSnapshot s;
    s.normalizedCommandText = normalized;
    s.intentCommandText = command;
    s.detectedIntent = detectors.detectIntent(command);
    s.suppressResearchForCompose = MessageComposeRoutingPolicy::shouldSuppressResearchRoutingForCompose(command);
    bool textTransform = exitCandidate.wantsTranslate || exitCandidate.wantsGrammarCorrect || exitCandidate.wantsRephrase
                         || exitCandidate.tonality.has_value();
    if (request.mentionsVisibleContent)
        textTransform = textTransform || composed.wantsSummarize || composed.wantsAnalyze;
    const bool aiMode = isAICommandModeOf(request.inputMode);
    s.allowAICommandRouting =
        CommandRoutingPolicy::shouldAllowAICommandRouting(aiMode, request.hasSelection, request.selectionCaptureDirective.has_value(),
                                                          textTransform, request.preflightTimerIntent.has_value(),
                                                          request.preflightCountdownIntent.has_value())
        || explicitCompose;
    s.allowResearchHotkeyRouting = aiMode;

    static const Regex greeting(QStringLiteral("^(?:") + CommandPaddingNormalizer::addressPattern()
                                    + QStringLiteral(R"(|(?:hey|hi|hello|yo|ok|okay|please|bitte)\s+))"),
                                Regex::CaseInsensitive);
    s.normalizedIntentCommandText = TextTools::trimmed(greeting.replaceFirst(normalizeCommandText(command), QString()));
    const PromptEnhanceIntentMatch rawMatch = detectors.detectPromptEnhance(raw);
    s.promptEnhanceMatch = rawMatch.isMatch ? rawMatch : detectors.detectPromptEnhance(s.normalizedIntentCommandText);
    s.hasPromptEnhanceKeyword = s.promptEnhanceMatch.isMatch;
    s.hasPromptEnhanceIntent =
        s.hasPromptEnhanceKeyword || (s.detectedIntent.category == IntentCategory::promptEnhance && s.detectedIntent.isConfident());

    ResearchCommandRoutingRequest research;
    research.rawText = command;
    research.normalizedCommandText = s.normalizedIntentCommandText;
    research.commandModeSplitEnabled = request.commandModeSplitEnabled;
    research.isAICommandMode = request.inputMode == DictationJobInputMode::aiCommand;
    research.allowAICommandRouting = s.allowAICommandRouting;
    research.allowResearchHotkeyRouting = s.allowResearchHotkeyRouting;
    research.suppressResearchForCompose = s.suppressResearchForCompose;
    research.hasPromptEnhanceIntent = s.hasPromptEnhanceIntent;
    research.hasActiveResearchSession = request.hasActiveResearchSession;
    // On an AI-command chord a translation may be asked for without the verb ("put this into
    // Spanish", "what's the French for ..."); it is that, not a question to look up. Dictated,
    // those words are the user's text.
    const TranslateIntent directTranslation = TranslateIntentDetector::shared().parse(command, request.savedTranslationTargetLanguage);
    const TranslateIntent everydayTranslation = aiMode && !directTranslation.isTranslate
                                                    ? TranslateIntentDetector::shared().parseEverydayRequest(command)
                                                    : TranslateIntent::none();
    // A summary or analysis of what the command names on screen ("what's on my screen") is read
    // from the screen, not looked up; "summarize this topic" names no screen and may be.
    const bool readsTheScreen = (composed.wantsSummarize || composed.wantsAnalyze)
                                && TextTransformRequestAssembly::mentionsVisibleContent(command, /*hasSelection=*/true);
    // A timer's command or question read from the words is the timer's, not a lookup ("wie viel
    // Zeit hat der Countdown noch").
    const bool timerCommand = request.preflightTimerIntent || request.preflightCountdownIntent;
    // So is a reminder its grammar reads ("do not let me forget …", "kannst du am Freitag eine
    // Erinnerung eintragen, …?").
    const bool readsReminder = s.allowAICommandRouting && !request.preflightCountdownIntent && !request.selectionCaptureDirective;
    const std::optional<ReminderIntent> reminder = readsReminder ? detectors.parseReminder(command) : std::nullopt;
    const bool reminderCommand = reminder && ReminderCommandTable::asPlainRequest(command).has_value();
    if (!everydayTranslation.isTranslate && !readsTheScreen && !timerCommand && !reminderCommand)
        s.researchDecision = ResearchCommandCoordinator::route(research, detectors.parseResearchIntent, detectors.parseResearchFollowUp);

    if (s.allowAICommandRouting) {
        s.translateIntent = directTranslation.isTranslate ? directTranslation : everydayTranslation;
        s.rephraseIntent = RephraseIntentDetector::shared().parse(command);
        s.hasRephraseIntent = s.rephraseIntent.isRephrase && !composed.wantsGrammarCorrect;
    } else {
        composed = ComposedTextCommandIntent{};
    }
    s.composedTextCommandIntent = CommandRoutingPolicy::resolvedComposedTextCommandIntent(
        composed, s.translateIntent, s.hasRephraseIntent ? s.rephraseIntent : RephraseIntent::none(), s.allowAICommandRouting);
    s.resolvedMessageIntent = MessageComposeRoutingPolicy::resolvedIntent(command, s.detectedIntent, s.allowAICommandRouting, dictationMode);

    if (s.allowAICommandRouting) {
        s.countdownIntent = request.preflightCountdownIntent;
        if (!s.countdownIntent) {
            s.timerIntent = request.preflightTimerIntent;
            s.reminderIntent = reminder;
        }
        s.hasCodingIntent = s.detectedIntent.category == IntentCategory::coding && s.detectedIntent.isConfident();
        s.generalAssistantRequest = IntentRouter::shared().detectGeneralAssistantRequest(command);
        // What is said over a selection to keep it is a capture, whatever it names.
        if (request.inputMode == DictationJobInputMode::aiCommand && !request.selectionCaptureDirective) {
            s.calendarEventIntent = calendarEventRequest(command, detectors);
            // The command said bare may have left the event behind with the preamble ("I keep
            // losing things, so swimming on Saturday at 11. Can you put a reminder in my
            // calendar" is, bare, the last sentence): the calendar reading takes its own padding
            // off the words as said.
            if (!s.calendarEventIntent && command != raw)
                s.calendarEventIntent = calendarEventRequest(raw, detectors);
            s.addsSelectionToCalendar = !s.calendarEventIntent && request.hasSelection && CalendarEventIntentDetector::asksToAddTheSelection(command);
        }
        // Plainly a reminder or a countdown, and nothing to set: the user hears why. An event the
        // calendar reads is the calendar's.
        if (!s.countdownIntent && !s.timerIntent && !s.reminderIntent && !s.hasCalendarEventIntent()) {
            if (request.preflightUnreadCountdownLength)
                s.timeCommandRefusal = TimeCommandRefusal{TimeCommandRefusal::Kind::countdownWithoutLength, *request.preflightUnreadCountdownLength};
            else if (!request.selectionCaptureDirective && detectors.parseReminderTimeWithoutWording)
                if (const std::optional<QString> time = detectors.parseReminderTimeWithoutWording(command))
                    s.timeCommandRefusal = TimeCommandRefusal{TimeCommandRefusal::Kind::reminderWithoutWording, *time};
        }
    }
    s.soundsLikeResearchFollowUp = ResearchCommandCoordinator::soundsLikeFollowUp(command);
    s.isLikelyAICommandPhrase = CommandRoutingPolicy::isLikelyAICommandPhrase(s.normalizedIntentCommandText, s.hasPromptEnhanceKeyword);
    s.selectionCaptureDirective = request.selectionCaptureDirective;
    return s;
}

TranscriptionCommandPostRouteDisposition postRouteDisposition(const TranscriptionCommandRoutingRequest& request,
                                                              const TranscriptionCommandRoutingSnapshot& snapshot, const Detectors& detectors)
{
    using Kind = TranscriptionCommandPostRouteDisposition::Kind;
    // An event for the calendar is never an answer, nor text to type: the chat's card holds it
    // until the user clicks, whether or not command mode is kept apart from dictation.
    if (request.inputMode == DictationJobInputMode::aiCommand && snapshot.hasCalendarEventIntent())
        return {Kind::calendarEvent, std::nullopt, {}};
    if (!request.commandModeSplitEnabled || request.inputMode != DictationJobInputMode::aiCommand)
        return {Kind::continueRouting, std::nullopt, {}};
    if (snapshot.generalAssistantRequest
        && (snapshot.shouldPreferGeneralAssistantRequest() || !snapshot.hasStructuredAICommandIntent()))
        return {Kind::generalAssistant, snapshot.generalAssistantRequest, {}};
    if (snapshot.hasStructuredAICommandIntent())
        return {Kind::continueRouting, std::nullopt, {}};
    const QString query = detectors.cleanUniversalQuery(request.rawText);
    if (query.isEmpty())
        return {Kind::unrecognized, std::nullopt, {}};
    return {Kind::universalFallback, std::nullopt, query};
}

}  // namespace TranscriptionCommandRoutingCoordinator

}  // namespace ploxen
