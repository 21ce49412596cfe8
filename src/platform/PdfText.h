#pragma once

// The plain text of a PDF document, page by page, through poppler.

#include <QString>

#include <optional>

namespace ploxen::PdfText {

// The non-blank pages' text, trimmed, joined with a blank line and cut to `maxBytes` bytes of
// UTF-8 (at a whole character); pages stop being read once the limit is reached. None when the
// file is missing, no PDF, locked, or has no text.
std::optional<QString> read(const QString& path, qint64 maxBytes);

// What a PDF document calls itself: the title and subject of its information dictionary, each
// empty when it gives none. None when the file is missing, no PDF or locked.
struct Info {
    QString title;
    QString subject;
};
std::optional<Info> info(const QString& path);

// `text` cut to at most `maxBytes` bytes of UTF-8, never inside a character.
QString cutToUtf8Bytes(const QString& text, qint64 maxBytes);

}  // namespace ploxen::PdfText
