#pragma once

// The form the application requires of a runtime confirmation action id, the name under which the
// agent runtime keeps an action that waits for the user's confirmation:
//   local:     tool ":" token             tool one of `localToolNames`
//   connector: tool ":" provider ":" token  provider allowed for that connector tool
// The token is exactly 64 ASCII hexadecimal digits, either case; names compare exactly. The id is
// trimmed first (QString::trimmed: Unicode spaces and line breaks, not U+200B).

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::AssistantRuntimeConfirmationActionID {

const QSet<QString>& localToolNames();
const QMap<QString, QStringList>& connectorProvidersByTool();

bool isValid(const std::optional<QString>& value);
// The trimmed id when it is valid, else none.
std::optional<QString> sanitized(const std::optional<QString>& value);

// The parts of a valid id: its tool, and its provider for a connector tool.
struct Parts {
    QString tool;
    std::optional<QString> provider;
    friend bool operator==(const Parts&, const Parts&) = default;
};
std::optional<Parts> parts(const std::optional<QString>& value);

}  // namespace ploxen::AssistantRuntimeConfirmationActionID
