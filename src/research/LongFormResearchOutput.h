#pragma once

// What the article writer gives for a long-form research command: article text, or the structured
// research brief written from the same sources when no article could be written.

#include "research/ResearchSummaryDocument.h"

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

class LongFormResearchOutput {
public:
    enum class Kind { article, structuredBrief };

    static LongFormResearchOutput article(QString text) { return {Kind::article, std::move(text), std::nullopt}; }
    static LongFormResearchOutput structuredBrief(ResearchSummaryDocument document)
    {
        return {Kind::structuredBrief, {}, std::move(document)};
    }

    Kind kind() const { return kind_; }
    // The Markdown text of `article`; empty for a brief.
    const QString& text() const { return text_; }
    // The document of `structuredBrief`.
    const std::optional<ResearchSummaryDocument>& brief() const { return brief_; }

    friend bool operator==(const LongFormResearchOutput&, const LongFormResearchOutput&) = default;

private:
    LongFormResearchOutput(Kind kind, QString text, std::optional<ResearchSummaryDocument> brief)
        : kind_(kind), text_(std::move(text)), brief_(std::move(brief))
    {
    }

    Kind kind_;
    QString text_;
    std::optional<ResearchSummaryDocument> brief_;
};

}  // namespace ploxen
