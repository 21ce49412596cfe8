#pragma once

// Progress of a research execution: a lookup or an article, each in one of the three phases.

#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchRecords.h"

#include <variant>

namespace ploxen {

struct ResearchExecutionProgress {
    enum class Kind { lookup, article };

    static ResearchExecutionProgress lookup(ResearchProgressPhase phase) { return {Kind::lookup, phase}; }
    static ResearchExecutionProgress article(ResearchProgressPhase phase) { return {Kind::article, phase}; }

    Kind kind = Kind::lookup;
    ResearchProgressPhase phase = ResearchProgressPhase::researching;

    friend bool operator==(const ResearchExecutionProgress&, const ResearchExecutionProgress&) = default;
};

// A lookup's or an article's progress as the primary flow reports it: with the intent being
// searched (the news intent the flow built, for the structured news lookup) and whether it is that
// lookup, whose status the notch shows with the guided labels and the overlay does not show.
struct ResearchPrimaryFlowExecution {
    ResearchExecutionProgress progress;
    ResearchIntent intent;
    bool structuredNews = false;

    friend bool operator==(const ResearchPrimaryFlowExecution&, const ResearchPrimaryFlowExecution&) = default;
};

// What the primary research flow reports: execution progress or answer progress.
using ResearchPrimaryFlowProgress = std::variant<ResearchPrimaryFlowExecution, ResearchAnswerProgress>;

}  // namespace ploxen
