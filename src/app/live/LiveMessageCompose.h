#pragma once

// A message compose run as the post-transcription task takes it: the coordinator's result with
// its presentation through the composer's own assembly and presenter (the result's log line and
// toast, the finalizing status, the live-data warning and the names of a delivery's outcome).

#include "commands/compose/MessageComposeCoordinator.h"
#include "dictation/completion/PostTranscriptionTask.h"

#include <optional>

namespace ploxen::LiveMessageCompose {

PostTranscriptionTask::ComposedMessage composedMessage(MessageComposeCoordinatorResult result, MessageComposeEffectPresenter presenter,
                                                       std::optional<TextAuthor> author);

}  // namespace ploxen::LiveMessageCompose
