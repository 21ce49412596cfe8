/*
 * Settles typed category text on one spelling per category, built from the default name and the
 * store's list. Both lookups go through knownSpelling and so agree on blank, default and known
 * names. They part only on an unknown name: canonicalCategoryName registers it in the store, while
 * resolvedCategoryName just returns it trimmed. The list is built anew on each call, so it follows
 * the store.
 */
#include "ui/timers/WorkTimerCategories.h"

#include "notes/timers/WorkTimerState.h"
#include "records/NoteSection.h"
#include "settings/SettingsStore.h"

#include <QSet>

#include <optional>

namespace ploxen::WorkTimerCategories {

namespace {

bool matches(const QString& text, const QString& known)
{
    return text.trimmed().compare(known, Qt::CaseInsensitive) == 0;
}

std::optional<QString> firstMatch(const QStringList& known, const QString& text)
{
    for (const QString& name : known) {
        if (matches(text, name))
            return name;
    }
    return std::nullopt;
}

// Steps shared by canonical and resolved names: blank and "General" give the default, a known
// category its known spelling.
std::optional<QString> knownSpelling(const QStringList& options, const QString& trimmed)
{
    if (trimmed.isEmpty() || matches(trimmed, QString(WorkTimerDefaults::categoryName)))
        return QString(WorkTimerDefaults::categoryName);
    return firstMatch(options, trimmed);
}

}  // namespace

QStringList options(const QStringList& allNoteCategoryNames)
{
    QStringList out;
    QSet<QString> seen;
    // The default goes first so that its spelling wins: "General", "Work", "general", "work "
    // gives "General", "Work".
    for (const QString& name : QStringList{QString(WorkTimerDefaults::categoryName)} + allNoteCategoryNames) {
        const QString key = name.trimmed().toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << name;
    }
    return out;
}

QStringList options(const SettingsStore& store)
{
    return options(store.allNoteCategoryNames());
}

QString canonicalCategoryName(SettingsStore& store, const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // Known and blank names return here, so neither is ever registered as a custom category.
    if (const std::optional<QString> known = knownSpelling(options(store), trimmed))
        return *known;
    store.ensureCustomCategory(trimmed);
    // The list is read again because the store may now hold the name; its spelling wins, and the
    // trimmed text serves if no entry matches.
    return firstMatch(store.allNoteCategoryNames(), trimmed).value_or(trimmed);
}

QString resolvedCategoryName(const SettingsStore& store, const QString& text)
{
    const QString trimmed = text.trimmed();
    return knownSpelling(options(store), trimmed).value_or(trimmed);
}

QString categoryIcon(const QString& text)
{
    if (matches(text, QString(WorkTimerDefaults::categoryName)))
        return QStringLiteral("folder");
    // A custom name belongs to no note section and falls through to the folder.
    if (const std::optional<NoteSection> section = noteSectionFromCategoryName(text))
        return icon(*section);
    return QStringLiteral("folder");
}

bool isEmphasised(const QString& categoryName)
{
    return !matches(categoryName, QString(WorkTimerDefaults::categoryName));
}

}  // namespace ploxen::WorkTimerCategories
