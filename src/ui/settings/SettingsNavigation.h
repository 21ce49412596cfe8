#pragma once

// The sections of the settings modal and the rules that keep the modal's selection (a position
// in the sidebar) and the main window's selected tab (a section id) in step. Pure decisions; the
// modal's model applies them.

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct SettingsNavigationSection {
    int id = 0;
    QString title;
    QString icon;  // a symbol name
    bool operator==(const SettingsNavigationSection&) const = default;
};

namespace SettingsNavigationCatalog {

inline constexpr int kGeneral = 0;
inline constexpr int kKeyboard = 1;
inline constexpr int kTranscription = 2;
inline constexpr int kAdvanced = 3;
inline constexpr int kAssistant = 4;
inline constexpr int kConnections = 5;

// The six sections in sidebar order, the same whatever the flag says. The ids are not positions.
const QList<SettingsNavigationSection>& sections(bool isAdmin);

}  // namespace SettingsNavigationCatalog

namespace SettingsSelectionRules {

// The position of the first section with `id`; none when no section has it.
std::optional<int> positionOf(const QList<SettingsNavigationSection>& sections, int id);
// The section shown for a position: a negative one shows the first, one past the end the last.
// `sections` must not be empty.
const SettingsNavigationSection& itemAt(const QList<SettingsNavigationSection>& sections, int position);
// A position at or past the end becomes the last; a negative one is left alone.
int clamped(const QList<SettingsNavigationSection>& sections, int position);

// What follows from an event: the new position, the tab to tell the main window, and whether the
// remembered dismissal of the local-model set-up hint is to be forgotten (the Transcription
// section became the one shown).
struct Outcome {
    int position = 0;
    std::optional<int> tab;
    bool resetLocalModelHint = false;
    bool operator==(const Outcome&) const = default;
};
// The modal comes on screen with the main window's tab.
Outcome onAppear(const QList<SettingsNavigationSection>& sections, int position, int tab);
// The user picked a position.
Outcome onSectionChosen(const QList<SettingsNavigationSection>& sections, int position);
// The main window changed its tab while the modal is open.
Outcome onTabChanged(const QList<SettingsNavigationSection>& sections, int position, int tab);

}  // namespace SettingsSelectionRules

}  // namespace ploxen
