#include "agent/TuskelVisionTextRecognizer.h"

namespace ploxen {

QCoro::Task<Result<QString, TextRecognitionError>> TuskelVisionTextRecognizer::recognizeText(QImage image) const
{
    using Outcome = Result<QString, TextRecognitionError>;
    QCoro::Task<Result<QStringList, TextRecognitionError>> recognizing = recognizer_.recognizeLines(std::move(image));
    const Result<QStringList, TextRecognitionError> lines = co_await std::move(recognizing);
    if (!lines.ok())
        co_return Outcome(failure(lines.error()));
    QStringList kept;
    for (const QString& line : lines.value()) {
        if (!line.isEmpty())
            kept << line;
    }
    co_return Outcome(kept.join(QLatin1Char('\n')));
}

}  // namespace ploxen
