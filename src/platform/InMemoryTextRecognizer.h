#pragma once

// A recogniser that tests script: the lines (or the error) every call answers, and the images it
// was given.

#include "platform/TextRecognizer.h"

#include <QList>

#include <optional>

namespace ploxen {

class InMemoryTextRecognizer final : public TextRecognizer {
public:
    QCoro::Task<Result<QStringList, TextRecognitionError>> recognizeLines(QImage image) override
    {
        images_.append(image);
        if (error_)
            co_return Result<QStringList, TextRecognitionError>(failure(*error_));
        co_return Result<QStringList, TextRecognitionError>(QStringList(lines_));
    }

    void answer(QStringList lines)
    {
        lines_ = std::move(lines);
        error_.reset();
    }
    void fail(TextRecognitionError error) { error_ = std::move(error); }
    const QList<QImage>& images() const { return images_; }

private:
    QStringList lines_;
    std::optional<TextRecognitionError> error_;
    QList<QImage> images_;
};

}  // namespace ploxen
