#pragma once

// A one-page PDF document made here, for the tests that need a real one on disk: its page shows
// `text` in one line, and its information dictionary gives the title and subject asked for (none
// when empty). Plain ASCII text only. `compressedPage`: the page's content is Flate-compressed,
// as PDF writers store it, so that its words are nowhere in the file's bytes.

#include <QByteArray>
#include <QString>

namespace ploxen::test {

QByteArray smallPdf(const QString& text, const QString& title = {}, const QString& subject = {}, bool compressedPage = false);

}  // namespace ploxen::test
