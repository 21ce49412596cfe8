#include "app/live/LiveNoteCaptureServices.h"

#include "llm/LocalLLMProcessor.h"
#include "notes/intelligence/NoteEnrichmentService.h"
#include "notes/intelligence/NoteTaskSuggestions.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

namespace ploxen {

namespace {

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

}  // namespace

LiveNoteCaptureServices::LiveNoteCaptureServices(SettingsStore& settings, Workspace& workspace, LocalLLMProcessor& localModels)
    : settings_(settings)
    , workspace_(workspace)
{
    // No web search in this build: the enrichment's search finds nothing, as a failed one does.
    auto told = std::make_shared<bool>(false);
    enrichment_ = std::make_unique<NoteEnrichmentService>(NoteEnrichmentService::Operations{
        [told](QString, int, int) -> QCoro::Task<Result<QList<NoteEnrichmentService::SearchResult>, QString>> {
            if (!std::exchange(*told, true))
                LogLine(QStringLiteral("[Notes]"), QStringLiteral("ℹ️"))
                    .text(QStringLiteral("Web search for note enrichment unavailable: not part of this build"));
            co_return failure(QStringLiteral("unavailable"));
        }});
    LocalLLMProcessor* models = &localModels;
    suggestions_ = std::make_unique<NoteTaskSuggestions>(
        settings, NoteTaskSuggestions::Operations{[models](QString input, QString systemPrompt) {
            return generateSuggestions(models, std::move(input), std::move(systemPrompt));
        }});
}

LiveNoteCaptureServices::~LiveNoteCaptureServices() = default;

std::optional<QString> LiveNoteCaptureServices::frontmostApplicationId() const
{
    const auto application = workspace_.frontmostApplication();
    if (!application || application->bundleIdentifier.isEmpty())
        return std::nullopt;
    return application->bundleIdentifier;
}

void LiveNoteCaptureServices::enrichNote(const QUuid& noteId)
{
    startDetached(enrichment_->enrichNoteIfNeeded(settings_, noteId), QStringLiteral("note enrichment"));
}

void LiveNoteCaptureServices::scheduleTaskSuggestions(const QUuid& noteId, const QString& text)
{
    suggestions_->schedule(noteId, text);
}

}  // namespace ploxen
