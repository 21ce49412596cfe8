#pragma once

// What the running application's note store asks of its neighbours when it files a note: the
// frontmost application, the rule-based task extraction, task suggestions from the selected
// on-device model, and the enrichment over the research service's web search, which the note's
// words reach only while the user chose the cloud model.

#include "notes/intelligence/NoteEnrichmentService.h"
#include "settings/NoteCaptureServices.h"

#include <memory>

namespace ploxen {

class LocalLLMProcessor;
class NoteTaskSuggestions;
class ResearchService;
class SettingsStore;
class Workspace;

class LiveNoteCaptureServices final : public NoteCaptureServices {
public:
    LiveNoteCaptureServices(SettingsStore& settings, Workspace& workspace, LocalLLMProcessor& localModels);
    ~LiveNoteCaptureServices() override;

    // The enrichment's web lookup over `research`, asked of the model choice in `settings` (both
    // must outlive the operations).
    static NoteEnrichmentService::Operations enrichmentOperations(SettingsStore& settings, const ResearchService& research);

    std::optional<QString> frontmostApplicationId() const override;
    void scheduleTaskSuggestions(const QUuid& noteId, const QString& text) override;
    void enrichNote(const QUuid& noteId) override;

private:
    SettingsStore& settings_;
    Workspace& workspace_;
    std::unique_ptr<NoteEnrichmentService> enrichment_;
    std::unique_ptr<NoteTaskSuggestions> suggestions_;
};

}  // namespace ploxen
