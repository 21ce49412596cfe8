/*
 * Pairs each error code with the sentence the user reads, so callers pass only a code and the
 * domain keeps its default.
 */
#include "platform/TextRecognizer.h"

namespace ploxen {

TextRecognitionError TextRecognitionError::of(Code code)
{
    TextRecognitionError error;
    error.code = code;
    // No default branch, so compiler warnings can point here when a code is added without a text.
    switch (code) {
    case unavailable: error.description = QStringLiteral("Text recognition isn't installed on this computer."); break;
    case crashed: error.description = QStringLiteral("Text recognition stopped unexpectedly."); break;
    case timedOut: error.description = QStringLiteral("Text recognition took too long and was stopped."); break;
    case failed: error.description = QStringLiteral("Text recognition failed."); break;
    case unreadableImage: error.description = QStringLiteral("The image could not be prepared for text recognition."); break;
    }
    return error;
}

}  // namespace ploxen
