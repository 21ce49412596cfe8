#pragma once

// Whether a transcript is a message or e-mail compose command (with its recipient and body), and
// whether research routing must stand back for it. Pure functions.

#include "commands/IntentRouter.h"
#include "commands/MessageIntentDetector.h"

#include <QString>

namespace ploxen::MessageComposeRoutingPolicy {

bool hasExplicitComposePrefix(const QString& text);
// A plain dictation is a compose command only when it opens as one.
bool mayRouteToComposeIntent(bool isPlainFnDictation, const QString& rawText);
MessageIntent resolvedIntent(const QString& rawText, const DetectedIntent& detectedIntent, bool allowAICommandRouting,
                             bool requireExplicitComposePrefix);
bool shouldSuppressResearchRoutingForCompose(const QString& rawText);

}  // namespace ploxen::MessageComposeRoutingPolicy
