#pragma once

// Turns one meeting chunk's transcription into timed, readable blocks, and the language checks of
// the per-block model clean-up (which must never translate). Pure functions.
//
// Time bases: provider segments and word timings count seconds from the chunk's start; the
// "absolute" word timings seconds since 1970; a block's own word timings seconds from its start.

#include "audio/DiskAudioRecorder.h"
#include "speech/STTTranscriptionResult.h"
#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct MeetingTranscriptSemanticBlock {
    QString text;  // whitespace-normalised
    Date startTime;
    Date endTime;  // never before startTime
    qint64 chunkIndex = 0;
    std::optional<float> confidence;
    QList<TranscriptionWordTiming> wordTimings;  // seconds from startTime

    friend bool operator==(const MeetingTranscriptSemanticBlock&, const MeetingTranscriptSemanticBlock&) = default;
};

namespace MeetingTranscriptPostProcessing {

inline constexpr int defaultMaxCharacters = 460;

// "de", "en", "auto" (absent or blank) or the trimmed, lower-cased hint itself.
QString normalizedLanguageHint(const std::optional<QString>& hint);
// "de", "en" or none, from marker-word votes and German letters; texts under 18 characters or
// 4 words are not classified.
std::optional<QString> detectedLanguageHint(const QString& text);
QString editorSystemPrompt(const QString& languageHint);
QString editorSystemPrompt();  // for "auto"
// Whether the model's cleaned text may replace the source: false when it switched between German
// and English.
bool cleanedTextPreservesLanguage(const QString& source, const QString& cleaned, const QString& languageHint);

// Every run of white space made one blank, ends trimmed.
QString normalizedWhitespace(const QString& text);

QList<TranscriptionWordTiming> estimatedWordTimings(const QString& text, Date startTime, Date endTime);
QList<TranscriptionWordTiming> absoluteWordTimings(const std::optional<QList<TranscriptionWordTiming>>& timings, const AudioChunk& chunk);
QList<TranscriptionWordTiming> wordTimings(const QList<TranscriptionWordTiming>& absolute, Date startTime, Date endTime,
                                           const QString& fallbackText);
QStringList sentenceFragments(const QString& text, int maxCharacters);
QList<MeetingTranscriptSemanticBlock> splitTextIntoSemanticBlocks(const QString& text, Date startTime, Date endTime, qint64 chunkIndex,
                                                                  std::optional<float> confidence,
                                                                  int maxCharacters = defaultMaxCharacters);
QList<MeetingTranscriptSemanticBlock> semanticBlocks(const STTTranscriptionResult& result, const AudioChunk& chunk,
                                                     int maxCharacters = defaultMaxCharacters);
QList<MeetingTranscriptSemanticBlock> semanticBlocks(const QList<TranscriptionSegment>& segments, const AudioChunk& chunk,
                                                     const QList<TranscriptionWordTiming>& absoluteWordTimings, int maxCharacters);

// The chunk's start as a date.
Date chunkStart(const AudioChunk& chunk);

}  // namespace MeetingTranscriptPostProcessing

}  // namespace ploxen
