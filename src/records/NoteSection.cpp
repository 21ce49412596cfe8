/*
 * Maps the note sections to their stored strings, titles and icons, and finds a section again from
 * text. Both lookups walk allNoteSections and compare with what toString and title return, so the
 * words are not repeated. A new section therefore needs an entry in the three switches and in that
 * list.
 */
#include "records/NoteSection.h"

namespace ploxen {

QString toString(NoteSection section)
{
    switch (section) {
    case NoteSection::inbox: return QStringLiteral("inbox");
    case NoteSection::groceries: return QStringLiteral("groceries");
    case NoteSection::remember: return QStringLiteral("remember");
    case NoteSection::contacts: return QStringLiteral("contacts");
    case NoteSection::work: return QStringLiteral("work");
    case NoteSection::ideas: return QStringLiteral("ideas");
    }
    return QStringLiteral("inbox");
}

// Compares with case and without trimming, as this reads stored values;
// noteSectionFromCategoryName is the lenient counterpart.
std::optional<NoteSection> noteSectionFromString(const QString& raw)
{
    for (NoteSection section : allNoteSections()) {
        if (toString(section) == raw)
            return section;
    }
    return std::nullopt;
}

// A section left out of this list could still be written by toString, but neither lookup would
// find it.
QList<NoteSection> allNoteSections()
{
    return {NoteSection::inbox, NoteSection::groceries, NoteSection::remember,
            NoteSection::contacts, NoteSection::work, NoteSection::ideas};
}

QString title(NoteSection section)
{
    switch (section) {
    case NoteSection::inbox: return QStringLiteral("Inbox");
    case NoteSection::groceries: return QStringLiteral("Groceries");
    case NoteSection::remember: return QStringLiteral("To Remember");
    case NoteSection::contacts: return QStringLiteral("Contacts");
    case NoteSection::work: return QStringLiteral("Work");
    case NoteSection::ideas: return QStringLiteral("Ideas");
    }
    return QStringLiteral("Inbox");
}

QString icon(NoteSection section)
{
    switch (section) {
    case NoteSection::inbox: return QStringLiteral("tray");
    case NoteSection::groceries: return QStringLiteral("cart");
    case NoteSection::remember: return QStringLiteral("bookmark");
    case NoteSection::contacts: return QStringLiteral("person.2");
    case NoteSection::work: return QStringLiteral("briefcase");
    case NoteSection::ideas: return QStringLiteral("lightbulb");
    }
    return QStringLiteral("tray");
}

std::optional<NoteSection> noteSectionFromCategoryName(const QString& categoryName)
{
    // " To Remember " becomes "to remember" and matches the lower-cased title, while "Remember"
    // becomes "remember" and matches the raw value. Raw values are compared as they stand, which
    // works only as long as they are written in lower case.
    const QString wanted = categoryName.trimmed().toLower();
    for (NoteSection section : allNoteSections()) {
        if (title(section).toLower() == wanted || toString(section) == wanted)
            return section;
    }
    return std::nullopt;
}

}  // namespace ploxen
