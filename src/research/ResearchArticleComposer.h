#pragma once

// Writes a long-form research article about a topic with a cloud language model: a short,
// substantive Markdown article with a title, three to five sections and a references list. It asks
// first for an article grounded on up to six research sources, and once more from the topic alone
// when that fails or falls short of the quality gate; with no article and some sources,
// `composeArticleOrBrief` gives the summary writer's research brief of the same sources instead.
// Research may not reach the text command runner itself: the request goes through an operation the
// application binds. Never fails: errors and rejections are logged and lead to the next step.

#include "research/LongFormResearchOutput.h"
#include "research/ResearchError.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

// One article request for the text command runner (kind article, long form, for the assistant
// chat, the complex local task, user-facing sanitising, no JSON, no warm local model first).
struct ResearchArticlePrompt {
    QString systemPrompt;
    QString userPrompt;
    double temperature = 0.3;
    int maxTokens = 5200;
    int continueOnLengthStops = 2;

    friend bool operator==(const ResearchArticlePrompt&, const ResearchArticlePrompt&) = default;
};

struct ResearchArticleReply {
    QString cleanOutput;
    QString laneUsed;
    QString modelUsed;
};

class ResearchArticleComposer {
public:
    struct Operations {
        // The runner's answer, or its error's description.
        std::function<QCoro::Task<Result<ResearchArticleReply, QString>>(ResearchArticlePrompt prompt)> runPrompt;
        std::function<ResearchTask<ResearchSummaryDocument>(QString topic, QList<PaperResult> results)> summarize;
    };

    static constexpr int kMaximumSources = 6;
    static constexpr int kMinimumWords = 120;
    static constexpr int kMinimumParagraphs = 4;

    explicit ResearchArticleComposer(Operations operations) : operations(std::move(operations)) {}

    Operations operations;

    QCoro::Task<std::optional<QString>> composeArticle(QString topic, QList<PaperResult> sources) const;
    QCoro::Task<std::optional<LongFormResearchOutput>> composeArticleOrBrief(QString topic, QList<PaperResult> sources) const;

    // The two requests, for their own tests.
    static ResearchArticlePrompt groundedPrompt(const QString& topic, const QList<PaperResult>& sources);
    static ResearchArticlePrompt topicOnlyPrompt(const QString& topic);
    static QString sanitizeArticle(const QString& text);
    static bool hasMinimumArticleQuality(const QString& text);
};

}  // namespace ploxen
