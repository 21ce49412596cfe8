/*
 * Applies the shared control-character and length rules to recognised text; cutting is logged,
 * while text that fits passes through unchanged.
 */
#include "speech/TranscriptText.h"

#include "platform/BoundedText.h"
#include "platform/ControlCharacters.h"
#include "platform/Log.h"

namespace ploxen::TranscriptText {

QString withoutControls(const QString& text)
{
    return withoutControlCharacters(text);
}

bool exceedsMaximumLength(const QString& text)
{
    return BoundedText::exceeds(text, maximumLength);
}

QString bounded(const QString& text)
{
    if (!exceedsMaximumLength(text))
        return text;
    // Logs the two lengths and none of the words; `size()` counts UTF-16 units, so an emoji can
    // count as two.
    LogLine("[Transcription]", QStringLiteral("✂️"), LogLevel::Warning)
        .text(QStringLiteral("Transcript cut to its first characters"))
        .kv(QStringLiteral("kept"), QString::number(maximumLength))
        .kv(QStringLiteral("received"), QString::number(text.size()));
    return BoundedText::head(text, maximumLength);
}

}  // namespace ploxen::TranscriptText
