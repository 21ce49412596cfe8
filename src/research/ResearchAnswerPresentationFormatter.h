#pragma once

// An answer's text (from a model, a page snippet, a utility service or the history) in one of two
// clean display forms: canonical Markdown ("## " headings, "- " bullets, numbered lines and plain
// paragraphs), shown by the answer panel and the summary workspace and kept in the research
// history, and compact plain text (no heading marks, "• " bullets), shown by the notch's answer
// view and the history's cards. Pure and deterministic, so every surface shows the same text for
// the same answer.

#include "research/ResearchRecords.h"

#include <QString>

namespace ploxen::ResearchAnswerPresentationFormatter {

enum class Mode { canonicalMarkdown, compactPlainText };

QString canonicalMarkdown(const QString& text);
QString compactPlainText(const QString& text);
QString format(const QString& text, Mode mode);
// The same answer with its text in canonical Markdown.
FactualAnswer formattedAnswer(FactualAnswer answer);

// The steps of the clean-up, for their own tests.
QString decodeHTMLEntities(const QString& text);
QString stripTrailingSourceSection(const QString& text);

}  // namespace ploxen::ResearchAnswerPresentationFormatter
