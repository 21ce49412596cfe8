#pragma once

// The six fixed sections of a note. The raw value is also the section's id and what is stored.

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

enum class NoteSection {
    inbox,      // "inbox", "Inbox", "tray"
    groceries,  // "groceries", "Groceries", "cart"
    remember,   // "remember", "To Remember", "bookmark"
    contacts,   // "contacts", "Contacts", "person.2"
    work,       // "work", "Work", "briefcase"
    ideas,      // "ideas", "Ideas", "lightbulb"
};

QString toString(NoteSection section);
// Only the exact raw strings; anything else gives nothing.
std::optional<NoteSection> noteSectionFromString(const QString& raw);
// Every section, in the order the board shows them.
QList<NoteSection> allNoteSections();
QString title(NoteSection section);
// A name from the system symbol set.
QString icon(NoteSection section);
// The section a category text names: trimmed and lower-cased, it equals a section's lower-cased
// title or its raw value. Nothing when none matches.
std::optional<NoteSection> noteSectionFromCategoryName(const QString& categoryName);

}  // namespace ploxen
