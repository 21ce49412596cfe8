#pragma once

// Whether a spoken symbol word ("Punkt", "period", "Komma", "dash", "Absatz") is talked about as
// a noun rather than dictated as its mark: "der wichtigste Punkt", "the trial period", "ein
// Komma", "um Punkt 12 Uhr". A sentence mark with nothing before it on its line ends nothing and
// is a word too ("Punkt eins ist erledigt"), as is a currency said between an amount and its cents
// ("neunzehn Euro neunzig"). Pure functions.

#include <QString>

namespace ploxen::SpokenSymbolWordUse {

// The symbol word or phrase occupies [start, end) of `text`. `needsTextBefore`: the word is a
// mark that ends or separates something (full stop, comma, colon, question mark …).
bool isNounUse(const QString& text, qsizetype start, qsizetype end, bool needsTextBefore);

}  // namespace ploxen::SpokenSymbolWordUse
