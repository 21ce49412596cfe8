#pragma once

// Text recognition in images, on this computer: the lines of text an image shows, in reading
// order. Nothing is uploaded.

#include "platform/Result.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

namespace ploxen {

// Why an image's text could not be read. The description is shown to the user as it is.
struct TextRecognitionError {
    enum Code {
        unavailable = 1,  // the recogniser is not installed or could not start
        crashed = 2,
        timedOut = 3,
        failed = 4,  // it ended with an error of its own
        unreadableImage = 5,  // the image could not be handed over
    };

    QString domain = QStringLiteral("Ploxen.TextRecognition");
    int code = failed;
    QString description;

    static TextRecognitionError of(Code code);

    friend bool operator==(const TextRecognitionError&, const TextRecognitionError&) = default;
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // The recognised lines, top to bottom; possibly none. Main thread; the work runs elsewhere.
    virtual QCoro::Task<Result<QStringList, TextRecognitionError>> recognizeLines(QImage image) = 0;
};

}  // namespace ploxen
