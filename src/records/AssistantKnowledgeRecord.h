#pragma once

// One item of the assistant's knowledge as the retrieval side hands it on: where it comes from
// and its text. Only the fields that the dictation policies read so far are here.

#include "records/AssistantConnectorProvider.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class AssistantKnowledgeSourceType { note, reminder, dictation, meeting, workTimer, research, worklog, assistantEvent, connector };
enum class AssistantKnowledgeDomain { local, connector };

struct AssistantKnowledgeRecord {
    AssistantKnowledgeSourceType sourceType = AssistantKnowledgeSourceType::note;
    QString title;
    QString snippet;
    std::optional<AssistantConnectorProvider> provider;
    AssistantKnowledgeDomain sourceDomain = AssistantKnowledgeDomain::local;

    friend bool operator==(const AssistantKnowledgeRecord&, const AssistantKnowledgeRecord&) = default;
};

}  // namespace ploxen
