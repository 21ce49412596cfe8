/*
 * Maps the owner cases to their raw text and back through one table, so a new case needs a row and
 * a larger array size.
 */
#include "dictation/AIUIOwner.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {
constexpr std::array<std::pair<AIUIOwner, const char*>, 2> kAIUIOwners{{{AIUIOwner::overlay, "overlay"}, {AIUIOwner::notch, "notch"}}};
}  // namespace

QString toString(AIUIOwner value) { return rawValue(kAIUIOwners, value); }
std::optional<AIUIOwner> aiUIOwnerFromString(const QString& raw) { return caseForRawValue(kAIUIOwners, raw); }

}  // namespace ploxen
