#pragma once

// One source the assistant cited in an answer: where it comes from, its title and snippet, and the
// reference that names it ("research:web:" and the page's address for a research result).

#include "records/AssistantKnowledgeRecord.h"

#include <QString>

namespace ploxen {

struct AssistantSourceReference {
    AssistantKnowledgeSourceType sourceType = AssistantKnowledgeSourceType::research;
    QString title;
    QString snippet;
    QString sourceRef;

    friend bool operator==(const AssistantSourceReference&, const AssistantSourceReference&) = default;
};

}  // namespace ploxen
