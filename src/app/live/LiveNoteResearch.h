#pragma once

// The note editor's research over the running application's services: the research command
// parser, the research sources and the article writer. The summary workspace is not part of this
// build yet: what it would show opens in the generated-text panel, as the other research results
// do.

#include "ui/notes/NoteResearch.h"

#include <functional>

namespace ploxen {

class LiveTextDelivery;

namespace LiveNoteResearch {

NoteResearch::Services services(std::function<LiveTextDelivery*()> delivery);

}  // namespace LiveNoteResearch

}  // namespace ploxen
