#include "speech/TranscriptText.h"

#include "platform/ControlCharacters.h"

namespace ploxen::TranscriptText {

QString withoutControls(const QString& text)
{
    return withoutControlCharacters(text);
}

}  // namespace ploxen::TranscriptText
