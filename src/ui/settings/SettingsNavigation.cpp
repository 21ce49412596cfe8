/*
 * Holds the fixed list of sections and works out, without keeping state, how a position in that
 * list follows a section id and the reverse. The event functions look the id up with positionOf()
 * and return an Outcome for the caller to apply. An id that is not listed leaves the position
 * where it was, apart from clamping on appearance.
 */
#include "ui/settings/SettingsNavigation.h"

#include <algorithm>

namespace ploxen {

namespace SettingsNavigationCatalog {

const QList<SettingsNavigationSection>& sections(bool /*isAdmin*/)
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // Keyboard shows why ids and positions must not be mixed: its id is 1, its position 3.
    static const QList<SettingsNavigationSection> list{
        {kGeneral, QStringLiteral("General"), QStringLiteral("gearshape")},
        {kAssistant, QStringLiteral("Assistant"), QStringLiteral("sparkles")},
        {kConnections, QStringLiteral("Connections"), QStringLiteral("point.3.connected.trianglepath.dotted")},
        {kKeyboard, QStringLiteral("Keyboard"), QStringLiteral("keyboard")},
        {kTranscription, QStringLiteral("Transcription"), QStringLiteral("waveform")},
        {kAdvanced, QStringLiteral("Advanced"), QStringLiteral("slider.horizontal.3")},
    };
    return list;
}

}  // namespace SettingsNavigationCatalog

namespace SettingsSelectionRules {

std::optional<int> positionOf(const QList<SettingsNavigationSection>& sections, int id)
{
    for (int i = 0; i < sections.size(); ++i) {
        if (sections[i].id == id)
            return i;
    }
    return std::nullopt;
}

const SettingsNavigationSection& itemAt(const QList<SettingsNavigationSection>& sections, int position)
{
    // An empty list would give std::clamp an upper bound of -1 below its lower bound of 0, which
    // is undefined.
    return sections[std::clamp(position, 0, int(sections.size()) - 1)];
}

int clamped(const QList<SettingsNavigationSection>& sections, int position)
{
    return position >= sections.size() ? int(sections.size()) - 1 : position;
}

static bool showsTranscription(const QList<SettingsNavigationSection>& sections, int position)
{
    return itemAt(sections, position).id == SettingsNavigationCatalog::kTranscription;
}

Outcome onAppear(const QList<SettingsNavigationSection>& sections, int position, int tab)
{
    if (const auto found = positionOf(sections, tab))
        position = *found;
    position = clamped(sections, position);
    // No tab is reported back, since the tab came from the main window. With tab 2 the position
    // becomes 4 and the hint is reset.
    return {position, std::nullopt, showsTranscription(sections, position)};
}

Outcome onSectionChosen(const QList<SettingsNavigationSection>& sections, int position)
{
    const int id = itemAt(sections, position).id;
    return {position, id, id == SettingsNavigationCatalog::kTranscription};
}

Outcome onTabChanged(const QList<SettingsNavigationSection>& sections, int position, int tab)
{
    if (const auto found = positionOf(sections, tab))
        position = *found;
    return {position, std::nullopt, tab == SettingsNavigationCatalog::kTranscription};
}

}  // namespace SettingsSelectionRules

}  // namespace ploxen
