#pragma once

// A one-page PDF document made here, for the tests that need a real one on disk: its page shows
// `text` in one line, and its information dictionary gives the title and subject asked for (none
// when empty). Plain ASCII text only.

#include <QByteArray>
#include <QString>

namespace ploxen::test {

QByteArray smallPdf(const QString& text, const QString& title = {}, const QString& subject = {});

}  // namespace ploxen::test
