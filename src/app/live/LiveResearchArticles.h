#pragma once

// The running application's research article writer: the composer over the text command runner's
// long-form lanes, briefing from the summary writer when no article could be written. The research
// commands and the note editor's research share it.

#include "research/ResearchArticleComposer.h"

namespace ploxen::LiveResearchArticles {

// One article request through the text command runner (cloud first, long form, for the chat).
QCoro::Task<Result<ResearchArticleReply, QString>> runPrompt(ResearchArticlePrompt prompt);

// The composer with `summarize` writing the brief; the live summary writer when none is given.
ResearchArticleComposer composer(
    std::function<ResearchTask<ResearchSummaryDocument>(QString topic, QList<PaperResult> results)> summarize = {});

}  // namespace ploxen::LiveResearchArticles
