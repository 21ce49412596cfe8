#pragma once

// The note editor's research over the running application's services: the research command
// parser, the research sources, the article writer over the text command lanes (the research
// commands' own), and the summary workspace, which shows the result for the note's account.

#include "research/ResearchArticleComposer.h"
#include "ui/notes/NoteResearch.h"

namespace ploxen {

class SummaryWorkspaceController;

namespace LiveNoteResearch {

// `articles` writes the article or brief; the live writer when none is given.
NoteResearch::Services services(SummaryWorkspaceController* workspace, std::optional<ResearchArticleComposer> articles = std::nullopt);

}  // namespace LiveNoteResearch

}  // namespace ploxen
