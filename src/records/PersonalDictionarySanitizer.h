#pragma once

// The cleaning rules of the personal dictionary. Automatic learning, left alone, floods the
// dictionary with ordinary words and collects correction pairs that only add or drop a few letters;
// these rules keep what is worth keeping. Pure functions: they read only their arguments and may
// run on any thread.
//
// Throughout, trimming removes white space and line breaks at both ends, case mapping is full
// Unicode case mapping, and lengths count user-perceived characters (grapheme clusters).

#include "records/DictionarySanitizationSnapshot.h"
#include "records/ScopedDictionaryEntry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ploxen {

class PersonalDictionarySanitizer {
public:
    // True when the word looks like a name, code, address or acronym worth keeping as an
    // automatically learned term (an address, digits, joiners, a short acronym, inner capitals).
    static bool isHighSignalDictionaryTerm(const QString& word);

    // Takes out the automatic words (their lower-cased form is one of `autoKeys`) that are not
    // high-signal; words added by hand always stay. The cleaned keys are the automatic keys whose
    // words stay.
    static DictionarySanitizationSnapshot sanitizedDictionarySnapshot(const QStringList& words,
                                                                      const QSet<QString>& autoKeys);

    // False for an empty side, a change of case only, a word and its extension or truncation,
    // and a suffix pair that differs by at most two characters.
    static bool isPlausibleLearnedCorrection(const QString& source, const QString& corrected);

    // Drops entries without a usable identifier, merges entries whose ids agree (the first one's
    // scope wins), trims the words and drops empty and case-insensitive repeats, then drops
    // entries left without words. Keeps the order in which ids first appear.
    static QList<ScopedDictionaryEntry> sanitizedScopedDictionaryEntries(const QList<ScopedDictionaryEntry>& entries);
};

}  // namespace ploxen
