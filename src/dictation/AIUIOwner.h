#pragma once

// Which surface shows the AI command presentation: the recording overlay or the notch panel.

#include <QString>

#include <optional>

namespace ploxen {

enum class AIUIOwner { overlay, notch };

// Raw values, equal to the case names; parsing accepts exactly those.
QString toString(AIUIOwner value);
std::optional<AIUIOwner> aiUIOwnerFromString(const QString& raw);

}  // namespace ploxen
