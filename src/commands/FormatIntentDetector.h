#pragma once

// Tells whether a dictation asks for its content to be formatted into a structure (a list, a
// checklist, an e-mail, a message) rather than inserted as spoken. Requests to reword a text belong
// to the rephrase path and are answered no. Keywords are whole words or phrases of the
// lower-cased transcript; the detector holds only constant tables.

#include <QString>
#include <QStringList>

namespace ploxen {

class FormatIntentDetector {
public:
    // Logs its keyword count once when made.
    FormatIntentDetector();

    static const FormatIntentDetector& shared();

    // The 36 keywords, in the order they are tried.
    static const QStringList& formatKeywords();

    // Logs its verdict (never the transcript itself).
    bool detectsFormatIntent(const QString& transcript) const;
    // A cheap pre-test without a log line; it does not cover the bare list words.
    bool mightHaveFormatIntent(const QString& transcript) const;
};

}  // namespace ploxen
