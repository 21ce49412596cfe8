/*
 * Turns a call about one note into background work. The constructor hands its two helpers
 * functions rather than the services themselves: the suggestions get a call into the local model,
 * the enrichment gets a web search and a question whether it may run. Two free coroutines adapt
 * the replies, cutting records down to three fields and turning errors into plain text. Both
 * helpers are built once and serve later notes, so the settings, workspace and model passed in
 * must outlive this object.
 */
#include "app/live/LiveNoteCaptureServices.h"

#include "app/live/LiveAssistantMemory.h"
#include "llm/LocalLLMProcessor.h"
#include "notes/intelligence/NoteTaskSuggestions.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "research/ResearchService.h"

namespace ploxen {

namespace {

// The strings are taken by value because the coroutine can still run after its caller has
// returned; `models` is only borrowed and must last until the reply. An error comes back as its
// description, with no error type left.
QCoro::Task<Result<QString, QString>> generateSuggestions(LocalLLMProcessor* models, QString input, QString systemPrompt)
{
    LocalLLMPolishRequest request;
    request.text = std::move(input);
    request.task = LLMTaskType::complex;
    request.systemPrompt = std::move(systemPrompt);
    request.reasoningMode = LocalLLMReasoningMode::thinking;
    const Result<QString, LocalLLMError> reply = co_await models->polishUsingSelectedModel(std::move(request));
    if (!reply.ok())
        co_return failure(reply.error().description());
    co_return reply.value();
}

QCoro::Task<Result<QList<NoteEnrichmentService::SearchResult>, QString>> searchWebForEnrichment(const ResearchService* research,
                                                                                             QString topic, int limit, int timeoutMs)
{
    using R = Result<QList<NoteEnrichmentService::SearchResult>, QString>;
    ResearchIntent intent{std::move(topic), limit, ResearchSource::web, ResearchIntentKind::lookup};
    intent.outputMode = ResearchIntentOutputMode::panel;
    auto found = co_await research->search(std::move(intent), timeoutMs);
    if (!found)
        co_return R(failure(found.error().description()));
    QList<NoteEnrichmentService::SearchResult> results;
    // A search without hits gives an empty list, which is a success and not a failure. The order
    // is title, venue, url.
    for (const PaperResult& record : found.value())
        results.append({record.title, record.venue, record.url});
    co_return R(std::move(results));
}

}  // namespace

NoteEnrichmentService::Operations LiveNoteCaptureServices::enrichmentOperations(SettingsStore& settings, const ResearchService& research)
{
    NoteEnrichmentService::Operations ops;
    // The lookup is a web search of the research service (the backend's search, its research
    // model, the public search); its records keep only the fields the panel shows.
    ops.search = [research = &research](QString topic, int limit, int timeoutMs) {
        return searchWebForEnrichment(research, std::move(topic), limit, timeoutMs);
    };
    // Nobody asked for it: the note's words go to it only in Cloud mode.
    ops.mayLookUpOnTheWeb = [settings = &settings] { return LiveAssistantMemory::modelChoice(*settings).mayLeaveTheComputer(); };
    return ops;
}

LiveNoteCaptureServices::LiveNoteCaptureServices(SettingsStore& settings, Workspace& workspace, LocalLLMProcessor& localModels)
    : settings_(settings)
    , workspace_(workspace)
{
    enrichment_ = std::make_unique<NoteEnrichmentService>(enrichmentOperations(settings, ResearchService::shared()));
    LocalLLMProcessor* models = &localModels;
    suggestions_ = std::make_unique<NoteTaskSuggestions>(
        settings, NoteTaskSuggestions::Operations{[models](QString input, QString systemPrompt) {
            return generateSuggestions(models, std::move(input), std::move(systemPrompt));
        }});
}

// Defined here because the header only forward-declares NoteTaskSuggestions, and unique_ptr needs
// the complete type to delete it.
LiveNoteCaptureServices::~LiveNoteCaptureServices() = default;

std::optional<QString> LiveNoteCaptureServices::frontmostApplicationId() const
{
    const auto application = workspace_.frontmostApplication();
    // No frontmost application and one without a bundle identifier look the same to the caller:
    // nullopt, never an empty string.
    if (!application || application->bundleIdentifier.isEmpty())
        return std::nullopt;
    return application->bundleIdentifier;
}

void LiveNoteCaptureServices::enrichNote(const QUuid& noteId)
{
    // The caller does not wait for the enrichment and gets no result from it.
    startDetached(enrichment_->enrichNoteIfNeeded(settings_, noteId), QStringLiteral("note enrichment"));
}

void LiveNoteCaptureServices::scheduleTaskSuggestions(const QUuid& noteId, const QString& text)
{
    suggestions_->schedule(noteId, text);
}

}  // namespace ploxen
