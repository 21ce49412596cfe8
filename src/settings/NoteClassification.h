#pragma once

// The rules the note store asks about a note text: which fixed section it belongs in when nobody
// chose one, how a category name maps onto a section or a custom category, whether the text is a
// list whose items become tasks, and whether it is merely informational. English and German
// wording.

#include "records/NoteSection.h"
#include "records/NoteTaskItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

struct NoteCategoryAssignment {
    NoteSection section = NoteSection::inbox;
    std::optional<QString> customCategoryName;

    friend bool operator==(const NoteCategoryAssignment&, const NoteCategoryAssignment&) = default;
};

namespace NoteClassification {

// The section whose keyword the text's head (before its first colon) begins with, else the first
// section whose keyword occurs anywhere (also inside words); inbox when none does.
NoteSection inferNoteSection(const QString& text);

// A section's title or raw name (any case) gives that section; any other non-blank name gives
// inbox with the trimmed name as custom category; a blank name gives inbox alone.
NoteCategoryAssignment categoryAssignment(const QString& categoryName);

// A bullet, numbered or lettered line anywhere, or at least three non-empty pieces when split at
// line breaks, ";", "•" or " - ".
bool shouldCreateListTasks(const QString& text);

// Carries a marker such as "fyi" or "read later", or `extractTasks` finds no task in it.
using NoteTaskExtraction = std::function<QList<NoteTaskItem>(const QString& text)>;
bool looksInformationalNote(const QString& text, const NoteTaskExtraction& extractTasks);

}  // namespace NoteClassification

}  // namespace ploxen
