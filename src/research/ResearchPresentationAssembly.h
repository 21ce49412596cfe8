#pragma once

// What a research command ends in and how it is shown. The primary research flow answers a
// `ResearchPrimaryFlowOutcome`, a follow-up on earlier results a `ResearchFollowUpOutcome`; the
// assembly turns either into the text the host records for the command, two bookkeeping flags and
// an ordered list of presentation effects, which the effect presenters apply one at a time. Each
// outcome and effect is one record: its kind and the fields that kind carries (the others stay at
// their defaults). The assembly is pure: equal inputs give equal results.

#include "research/ResearchExecutionCoordinator.h"
#include "research/ResearchFailurePolicy.h"
#include "research/ResearchPresentationPolicy.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

// How the results of a source lookup are shown.
enum class ResearchLookupPresentation { directWorkspace, structuredNews, panel };

// --- Primary research -------------------------------------------------------------------------

// What the primary research flow is asked.
struct ResearchPrimaryFlowRequest {
    ResearchIntent intent;
    bool modeIsAICommand = false;
    int timeoutMs = 0;  // the answer's time budget
    bool hasCloudAccess = false;
    std::optional<QString> userID;
    bool usingBYOK = false;  // an own API key serves the research

    friend bool operator==(const ResearchPrimaryFlowRequest&, const ResearchPrimaryFlowRequest&) = default;
};

struct ResearchPrimaryFlowOutcome {
    enum class Kind {
        localHowTo,             // intent, guide
        cloudWarning,           // intent, message, article
        answer,                 // intent, answer, finalText
        article,                // intent, text, sources
        structuredBrief,        // intent, document, sources
        articleUnavailable,     // intent, message
        lookup,                 // intent, lookup, presentation
        recoveredAnswer,        // intent, answer, route
        genericAnswerFallback,  // intent, answer
        openWebFallback,        // intent
        failed,                 // intent, reason, message, guide (the fallback guide)
    };

    Kind kind = Kind::failed;
    ResearchIntent intent;
    QString message;
    bool article = false;
    std::optional<HowToGuide> guide;
    std::optional<FactualAnswer> answer;
    QString finalText;
    QString text;
    QList<PaperResult> sources;
    std::optional<ResearchSummaryDocument> document;
    std::optional<ResearchLookupExecutionResult> lookup;
    ResearchLookupPresentation presentation = ResearchLookupPresentation::panel;
    ResearchAnswerRecoveryRoute route = ResearchAnswerRecoveryRoute::direct;
    ResearchFailurePolicy::Reason reason = ResearchFailurePolicy::Reason::noAnswers;
    // No language model wrote what is shown: a utility answer (the clock, a sum, a quote, the
    // weather), a fixed text or the warning without cloud access.
    bool answeredWithoutModel = false;
    // Of those, a quote or the weather: read from a public service rather than worked out here.
    bool answerReadFromService = false;

    friend bool operator==(const ResearchPrimaryFlowOutcome&, const ResearchPrimaryFlowOutcome&) = default;
};

struct ResearchPrimaryPresentationEffect {
    enum class Kind {
        presentLocalHowTo,   // intent, guide
        showErrorToast,      // message
        presentCycleAnswer,  // topic, answer, staleFinalizeReason, staleFinalizeFailed
        presentArticle,      // intent, text, sources
        presentBrief,        // intent, document, sources
        presentLookup,       // intent, lookup, presentation
        openWebFallback,     // topic
        presentFailure,      // intent, reason, message, guide (the fallback guide)
    };

    Kind kind = Kind::presentFailure;
    ResearchIntent intent;
    QString topic;
    QString message;
    QString text;
    std::optional<HowToGuide> guide;
    std::optional<FactualAnswer> answer;
    std::optional<QString> staleFinalizeReason;
    bool staleFinalizeFailed = false;
    QList<PaperResult> sources;
    std::optional<ResearchSummaryDocument> document;
    std::optional<ResearchLookupExecutionResult> lookup;
    ResearchLookupPresentation presentation = ResearchLookupPresentation::panel;
    ResearchFailurePolicy::Reason reason = ResearchFailurePolicy::Reason::noAnswers;

    friend bool operator==(const ResearchPrimaryPresentationEffect&, const ResearchPrimaryPresentationEffect&) = default;
};

struct ResearchPrimaryPresentationAssemblyResult {
    std::optional<QString> finalText;  // what stands for the command in the host's records
    bool didResearch = false;
    bool didShowExpandedNotch = false;
    QList<ResearchPrimaryPresentationEffect> effects;

    friend bool operator==(const ResearchPrimaryPresentationAssemblyResult&, const ResearchPrimaryPresentationAssemblyResult&) = default;
};

// --- Follow-ups on earlier results ------------------------------------------------------------

// What a follow-up is asked to work on.
struct ResearchFollowUpCoordinatorRequest {
    ResearchFollowUpIntent intent{ResearchFollowUpAction::summarizeAll()};
    std::optional<QString> selectedText;
    std::optional<QString> languageHint;
    bool autoInject = true;
    // The user lets a command's result replace the selected text at once; otherwise a result made
    // from the selection is shown for them to read and take, and the selection stays.
    bool instantSelectedTextRewriteEnabled = false;
    bool hasResearchCloudAccess = false;

    friend bool operator==(const ResearchFollowUpCoordinatorRequest&, const ResearchFollowUpCoordinatorRequest&) = default;
};

struct ResearchFollowUpDocumentOutput {
    ResearchSummaryDocument document;
    QString clipboardText;
    QString finalText;
    bool shouldReplaceSelection = false;
    QString injectionSource;  // "research-follow-up", "summarize-selection", ...
    QString insertedToast;
    QString copiedToast;

    friend bool operator==(const ResearchFollowUpDocumentOutput&, const ResearchFollowUpDocumentOutput&) = default;
};

struct ResearchFollowUpOutcome {
    enum class Kind {
        unavailable,    // message, hint
        document,       // output
        warningAnswer,  // topic, answer, finalText
        howTo,          // topic, guide, results, clipboardText, finalText
        saveNote,       // noteText, finalText
        // The account changed while a summary was written: nothing is shown, copied or saved.
        cancelled,
    };

    Kind kind = Kind::unavailable;
    QString message;
    std::optional<QString> hint;
    std::optional<ResearchFollowUpDocumentOutput> output;
    QString topic;
    std::optional<FactualAnswer> answer;
    std::optional<HowToGuide> guide;
    QList<PaperResult> results;
    QString clipboardText;
    QString finalText;
    QString noteText;

    friend bool operator==(const ResearchFollowUpOutcome&, const ResearchFollowUpOutcome&) = default;
};

struct ResearchPresentationEffect {
    enum class Kind {
        unavailable,       // message, hint
        replaceSelection,  // text, source, toast
        presentDocument,   // document, clipboardText, toast
        presentAnswer,     // topic, answer
        presentHowTo,      // topic, guide, results, clipboardText, toast
        saveNote,          // text, toast
    };

    Kind kind = Kind::unavailable;
    QString message;
    std::optional<QString> hint;
    QString text;
    QString source;
    QString toast;
    std::optional<ResearchSummaryDocument> document;
    QString clipboardText;
    QString topic;
    std::optional<FactualAnswer> answer;
    std::optional<HowToGuide> guide;
    QList<PaperResult> results;

    friend bool operator==(const ResearchPresentationEffect&, const ResearchPresentationEffect&) = default;
};

struct ResearchPresentationAssemblyResult {
    std::optional<QString> finalText;
    bool didResearch = false;
    bool didShowExpandedNotch = false;
    QList<ResearchPresentationEffect> effects;

    friend bool operator==(const ResearchPresentationAssemblyResult&, const ResearchPresentationAssemblyResult&) = default;
};

namespace ResearchPresentationAssembly {

// `hasCloudAccess`: the research may use the cloud (the flag the request carried).
ResearchPrimaryPresentationAssemblyResult primary(const ResearchPrimaryFlowOutcome& outcome, bool hasCloudAccess);
// `canReplaceSelection`: the outcome is a document that asks to replace the selection and the
// focused element can take text. `intoOneLineField`: that element holds one line, and takes the
// replacement as plain text on one line.
ResearchPresentationAssemblyResult followUp(const ResearchFollowUpOutcome& outcome, bool canReplaceSelection,
                                            bool intoOneLineField = false);

}  // namespace ResearchPresentationAssembly

}  // namespace ploxen
