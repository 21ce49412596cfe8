#pragma once

// Spoken layout becomes text layout: paragraph breaks ("neuer Absatz", "new paragraph"), bullet
// lines ("Stichpunkt"), numbered section headings ("Abschnitt 2"), label lines, brackets,
// parentheses, quotation marks, direct speech, bold, italic and emoji by name. German and English.
// Pure static functions over expressions built once; callable from any thread.

#include <QString>

namespace ploxen::SpokenStructureFormatting {

bool hasSpokenParagraphMarkers(const QString& text);
QString applySpokenParagraphBreaks(const QString& text);
QString applySequentialLayoutCommands(const QString& text);
QString formatDictatedSectionParagraphs(const QString& text);
QString enforceDictatedSectionBlockSpacing(const QString& text);
QString separateInlineListLabelIfNeeded(const QString& text);
QString applyInlineFormattingDirectives(const QString& text);

}  // namespace ploxen::SpokenStructureFormatting
