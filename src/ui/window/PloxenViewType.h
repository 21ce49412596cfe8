#pragma once

// The nine sections of the main window, in the sidebar's order: each with its title (also its
// raw value), its sidebar symbol and, for the sections a spoken command or a key reaches, the
// three how-to steps its page header shows.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ploxen {

enum class PloxenViewType { home, assistant, history, notes, reminders, researchHistory, workTimer, meetings, dictionary };

namespace PloxenViewTypes {

inline constexpr std::array<PloxenViewType, 9> allCases{PloxenViewType::home,      PloxenViewType::assistant,
                                                       PloxenViewType::history,   PloxenViewType::notes,
                                                       PloxenViewType::reminders, PloxenViewType::researchHistory,
                                                       PloxenViewType::workTimer, PloxenViewType::meetings,
                                                       PloxenViewType::dictionary};

// "Home", "Assistant", "History", "Notes", "Reminders", "AI Research", "Work Timer", "Meetings",
// "Dictionary".
QString rawValue(PloxenViewType view);
// Exactly one of the titles, case included; none for anything else.
std::optional<PloxenViewType> fromRawValue(const QString& title);
// The design's symbol name of the section's row.
QString icon(PloxenViewType view);
// The three steps, or none for home, history and dictionary. A step names the shortcut it uses by
// the caption of the user's binding for it ("Press Right Ctrl+Left Ctrl."), in this desktop's key
// names.
std::optional<QStringList> howToSteps(PloxenViewType view);

// The identifier QML and the window's state use: "home", "assistant", "history", "notes",
// "reminders", "researchHistory", "workTimer", "meetings", "dictionary".
QString id(PloxenViewType view);
std::optional<PloxenViewType> fromId(const QString& id);

}  // namespace PloxenViewTypes

}  // namespace ploxen
