#pragma once

// The research follow-up coordinator's services in the running application: the last research
// session, the selection read from the desktop, the research sources, and one summary writer for
// the summaries of results, of the selection and of a result's how-to guide.

#include "research/ResearchFollowUpCoordinator.h"

namespace ploxen {

class ResearchSummaryService;
class CaptureReader;

// `reader` null: no selection is read beyond the one a request carries. `summaries` must
// outlive the operations.
ResearchFollowUpCoordinator::Operations liveResearchFollowUpOperations(CaptureReader* reader, const ResearchSummaryService& summaries);

}  // namespace ploxen
