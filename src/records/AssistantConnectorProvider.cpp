/*
 * Maps a connector provider to its raw value, display name and image names, and parses a raw value
 * back. Raw values in both directions and the case list come from the table in the header, while
 * the readable names and asset names are switches here, so a new case has to be added in all three
 * places.
 */
#include "records/AssistantConnectorProvider.h"

namespace ploxen::AssistantConnectorProviders {

const QList<AssistantConnectorProvider>& allCases()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<AssistantConnectorProvider> cases = allCasesOf<AssistantConnectorProvider>();
    return cases;
}

QString id(AssistantConnectorProvider provider)
{
    return rawValueOf(provider);
}

QString displayName(AssistantConnectorProvider provider)
{
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar: return QStringLiteral("Google Calendar");
    case AssistantConnectorProvider::outlookCalendar: return QStringLiteral("Outlook Calendar");
    case AssistantConnectorProvider::notion: return QStringLiteral("Notion");
    case AssistantConnectorProvider::slack: return QStringLiteral("Slack");
    }
    return {};
}

QString brandAssetName(AssistantConnectorProvider provider)
{
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar: return QStringLiteral("ProviderGoogle");
    case AssistantConnectorProvider::outlookCalendar: return QStringLiteral("ProviderOutlook");
    case AssistantConnectorProvider::notion: return QStringLiteral("ProviderNotion");
    case AssistantConnectorProvider::slack: return QStringLiteral("ProviderSlack");
    }
    return {};
}

QString monochromeAssetName(AssistantConnectorProvider provider)
{
    // Built on the colour name, so slack gives "ProviderSlack" and then "ProviderSlackMono".
    return brandAssetName(provider) + QStringLiteral("Mono");
}

std::optional<AssistantConnectorProvider> fromId(const QString& raw)
{
    return caseOfRawValue<AssistantConnectorProvider>(raw);
}

}  // namespace ploxen::AssistantConnectorProviders
