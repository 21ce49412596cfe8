#pragma once

// The small text decisions behind the follow-ups offered under a sourced answer and behind a short
// research article: the subject a suggestion is titled with, whether a report from the sources
// makes sense, the query a research-further suggestion runs, the topic of a labelled article
// request ("Short research article: solar storage"), and an article composed from the sources
// alone for when no summary text is usable. Pure.

#include "records/AssistantKnowledgeRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AgentResearchSuggestions {

// What an article reads of one research result.
struct ArticleSource {
    QString title;
    QString url;  // absolute
    QString snippet;
};

// The first source's title (3 characters or more, cut to 80), else the query without the asking
// around it (cut to 90): words are taken off its start and end only, never out of its middle;
// else "this".
QString conciseSuggestionSubject(const QString& query, const QList<AssistantSourceReference>& sourceRefs);
// Given lower-cased text: words of analysis, comparison, trends and the like.
bool queryLooksLikeAnalyticalResearch(const QString& lowered);
// Given the lower-cased request: two research sources or more, and no live lookup.
bool canOfferCreateReportSuggestion(const QString& lowered, const QList<AssistantSourceReference>& sourceRefs);
// `articleRequest`: the router reads the request as one asking for an article.
QString researchSuggestionQuery(const QString& request, bool articleRequest);
std::optional<QString> extractStructuredArticleTopic(const QString& request);
QString normalizedArticleTopic(const QString& request);
// Markdown: the title, an overview line, key points from the first three snippets of 40
// characters or more (or a sentence that sources were thin), and up to four references.
QString deterministicArticleFromSources(const QString& topic, const QList<ArticleSource>& results);

}  // namespace ploxen::AgentResearchSuggestions
