#pragma once

#include "platform/RawValues.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ploxen {

// The assistant's cloud connectors, in the order they are listed.
enum class AssistantConnectorProvider { googleCalendar, outlookCalendar, notion, slack };

template <>
struct RawValueTable<AssistantConnectorProvider> {
    static constexpr std::array<std::pair<AssistantConnectorProvider, const char*>, 4> table{{
        {AssistantConnectorProvider::googleCalendar, "googleCalendar"},
        {AssistantConnectorProvider::outlookCalendar, "outlookCalendar"},
        {AssistantConnectorProvider::notion, "notion"},
        {AssistantConnectorProvider::slack, "slack"},
    }};
};

namespace AssistantConnectorProviders {
// In the order of the cases.
const QList<AssistantConnectorProvider>& allCases();
QString id(AssistantConnectorProvider provider);           // the raw value: "googleCalendar"...
QString displayName(AssistantConnectorProvider provider);  // "Google Calendar"...
// The names of its mark among the application's image resources, in colour and in one colour:
// "ProviderGoogle" and "ProviderGoogleMono"...
QString brandAssetName(AssistantConnectorProvider provider);
QString monochromeAssetName(AssistantConnectorProvider provider);
// Exact, case-sensitive match of the raw value.
std::optional<AssistantConnectorProvider> fromId(const QString& id);
}  // namespace AssistantConnectorProviders

}  // namespace ploxen
