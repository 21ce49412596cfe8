#pragma once

// Reads the text of one image on this computer, through the platform's text recogniser: the
// recognised lines in reading order, joined with LF. Nothing is uploaded.

#include "platform/TextRecognizer.h"

namespace ploxen {

class TuskelVisionTextRecognizer {
public:
    explicit TuskelVisionTextRecognizer(TextRecognizer& recognizer) : recognizer_(recognizer) {}

    // The image's text, possibly empty; a recogniser failure as the recogniser gave it.
    QCoro::Task<Result<QString, TextRecognitionError>> recognizeText(QImage image) const;

private:
    TextRecognizer& recognizer_;
};

}  // namespace ploxen
