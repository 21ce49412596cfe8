#pragma once

// The text side of the wake phrase: normalising transcripts, matching wake phrases (whole words
// first, then the brand word's spoken variants), the words said after a phrase, and the stop-phrase
// test applied to a dictation the wake phrase started. Pure functions.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::WakePhraseMatching {

struct Match {
    QString phrase;  // normalised
    float confidence = 0;
    bool operator==(const Match&) const = default;
};

// Lower case; everything but a-z, 0-9 and white space to a blank; runs of white space to one
// blank; trimmed.
QString normalizeForMatching(const QString& text);
std::optional<Match> matchWakePhrase(const QString& transcript, const QStringList& phrases, float sensitivity);
float scorePhraseMatch(const QString& phrase, const QString& normalizedTranscript);
// The words said after the phrase, taken from `transcript` as it was recognised (case and accents
// kept), or none.
std::optional<QString> extractTrailingText(const QString& transcript, const QString& wakePhrase);
// A stop phrase itself, or a text that begins with one followed by more words. Stop phrases that
// are ordinary words ("cancel", "never mind") count only alone, so "cancel the 3 pm meeting" is
// dictated, not dropped.
bool shouldTreatAsStopPhrase(const QString& text, bool stopPhrasesEnabled);
int levenshteinDistance(const QString& a, const QString& b);
const QStringList& wakeWordVariants();

}  // namespace ploxen::WakePhraseMatching
