#pragma once

// The rules around the on-device word-deletion editor, which removes whole words and nothing
// else: the word split, whether a transcript may go to the editor at all, and the rebuild of a
// text from one keep-or-delete decision per word. Pure; any thread.

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ploxen {

// One word of an analysed text: its half-open range (UTF-16 offsets into that text) and its text.
struct TinyDictationWordSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;

    friend bool operator==(const TinyDictationWordSpan&, const TinyDictationWordSpan&) = default;
};

namespace TinyDictationEditPolicy {

// The most tokens the editor ever accepts.
inline constexpr int maximumTokenCount = 256;
inline constexpr int maximumWordCount = 180;

// Letters, marks, numbers and "_"; an inner apostrophe, and ",", "." or ":" between two digits,
// join a word.
QList<TinyDictationWordSpan> wordSpans(const QString& text);

// Not in developer mode, not with a spoken formatting phrase or control, 1 to 180 words, and no
// learned correction or dictionary term anywhere in the text (those are the rules' business).
bool isEligibleFastPathInput(const QString& transcript, const std::optional<QMap<QString, QString>>& corrections,
                             const std::optional<QMap<QString, QString>>& dictionary, bool developerDictationModeEnabled,
                             bool hasSpokenFormattingPhrase);

// The text with the deleted words and the separator after each removed; nothing when no word is
// kept, the decisions do not match the spans, or only white space remains.
std::optional<QString> applyingKeepDecisions(const QString& text, const QList<TinyDictationWordSpan>& spans,
                                             const QList<bool>& keep);

}  // namespace TinyDictationEditPolicy

}  // namespace ploxen
