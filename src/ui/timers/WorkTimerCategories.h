#pragma once

// Work timer categories share one vocabulary with note categories: "General", the six note
// sections, then the user's custom note categories. A typed name takes the known spelling when
// it matches one ignoring case (after trimming); a new one becomes a custom note category at the
// moment it is canonicalised. Main thread only.

#include <QString>
#include <QStringList>

namespace ploxen {

class SettingsStore;

namespace WorkTimerCategories {

// "General", then the note category names, each spelling kept once (case-insensitively).
QStringList options(const QStringList& allNoteCategoryNames);
QStringList options(const SettingsStore& store);
// The spelling to store or select; registers a new name as a custom note category.
QString canonicalCategoryName(SettingsStore& store, const QString& typed);
// The spelling to show; changes nothing.
QString resolvedCategoryName(const SettingsStore& store, const QString& text);
// "folder" for the default category and for custom ones; a note section's own symbol otherwise.
QString categoryIcon(const QString& text);
// The category chip is emphasised for every category but the default.
bool isEmphasised(const QString& categoryName);

}  // namespace WorkTimerCategories

}  // namespace ploxen
