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

// What the primary research flow reports: execution progress or answer progress.
using ResearchPrimaryFlowProgress = std::variant<ResearchExecutionProgress, ResearchAnswerProgress>;

}  // namespace ploxen
