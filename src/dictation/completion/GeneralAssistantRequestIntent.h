#pragma once

// A spoken request the general assistant answers: rewrite a text, answer a question or generate one.

#include <QString>

namespace ploxen {

enum class GeneralAssistantRequestKind { rewrite, answer, generate };

// "rewrite", "answer", "generate".
QString toString(GeneralAssistantRequestKind kind);

struct GeneralAssistantRequestIntent {
    GeneralAssistantRequestKind kind = GeneralAssistantRequestKind::answer;
    QString prompt;

    friend bool operator==(const GeneralAssistantRequestIntent&, const GeneralAssistantRequestIntent&) = default;
};

}  // namespace ploxen
