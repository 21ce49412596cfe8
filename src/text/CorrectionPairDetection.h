#pragma once

// Turns the user's edit of text the application inserted into a learned correction: a word the
// application wrote (the source) and the word the user wanted (the target). Only a word the
// application inserted, corrected by a few letters (or extended by a few), both short plain words,
// and not a frequent word of the text, counts; ordinary rewording never does. Pure, no logging.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct LearnedCorrection {
    QString source;
    QString target;

    friend bool operator==(const LearnedCorrection&, const LearnedCorrection&) = default;
};

namespace CorrectionPairDetection {

inline constexpr int kMinimumWordLength = 2;
inline constexpr int kMaximumWordLength = 24;
inline constexpr int kMaximumExtension = 3;
// A source seen this often among the reference tokens is a common word, never a misrecognition.
inline constexpr int kFrequentSourceCount = 6;
// In the token diff a removal and an insertion pair up only this close.
inline constexpr int kMaximumDiffPositionGap = 2;

// Letters, digits, German umlauts, then also "'" and "-".
QStringList tokenize(const QString& text);
// Over user-perceived characters, exact comparison.
int levenshteinDistance(const QString& a, const QString& b);

// `originalTokens`: where the frequency rule counts; `insertedWords`: the application's words,
// lower-cased.
std::optional<LearnedCorrection> validateCorrectionPair(const QString& source, const QString& target,
                                                        const QStringList& originalTokens, const QSet<QString>& insertedWords);

// The field's text when watching began and after the user's edit.
std::optional<LearnedCorrection> detectCorrectionPair(const QString& baseline, const QString& updated,
                                                      const QSet<QString>& insertedWords);
std::optional<LearnedCorrection> detectDirectReplacementCorrection(const QString& baseline, const QString& updated,
                                                                   const QStringList& originalTokens,
                                                                   const QSet<QString>& insertedWords);
std::optional<LearnedCorrection> detectDiffBasedCorrection(const QStringList& originalTokens, const QStringList& updatedTokens,
                                                           const QSet<QString>& insertedWords);

// A selection that is exactly one inserted word, as selected.
std::optional<QString> extractSelectionReplacementSource(const QString& selection, const QStringList& originalTokens,
                                                         const QSet<QString>& insertedWords);
std::optional<LearnedCorrection> detectSelectionReplacementCorrection(const QString& selectedSource,
                                                                      const QString& typedReplacement,
                                                                      const QStringList& originalTokens,
                                                                      const QSet<QString>& insertedWords);

}  // namespace CorrectionPairDetection

}  // namespace ploxen
