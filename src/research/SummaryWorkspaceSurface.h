#pragma once

// What the summary workspace window offers the code that builds its documents: showing one with its
// fallback export content, owner and button handler, closing, reopening an archived one, and
// loading the page ahead of the first document. The web-view window implements it in its own
// library; tests record what reaches it.

#include "records/EditorDocumentExportPayload.h"
#include "research/SummaryWorkspaceDocument.h"
#include "settings/AccountDataScope.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class SummaryWorkspaceSurface {
public:
    using ActionHandler = std::function<void(EditorDocumentAction, const EditorDocumentExportPayload&)>;

    virtual ~SummaryWorkspaceSurface() = default;

    virtual void prewarm() = 0;
    // Returns the document's id whether or not it was shown.
    virtual QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload& fallbackExport,
                              const std::optional<AccountDataLease>& owner, ActionHandler onAction) = 0;
    virtual void closeSummary() = 0;
    virtual bool reopenDocument(const QUuid& id) = 0;
};

}  // namespace ploxen
