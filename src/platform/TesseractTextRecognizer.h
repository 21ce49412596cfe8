#pragma once

// Text recognition by the tesseract program, in a process of its own: a recogniser reading
// untrusted pixels may crash or hang, and then only that process goes. The image goes in on
// standard input as an 8-bit grey PGM, the text comes back on standard output; the program is
// started with its arguments and no shell, and killed when it runs past its time limit.

#include "platform/Clock.h"
#include "platform/TextRecognizer.h"

#include <QByteArray>

#include <chrono>

namespace ploxen {

class Scheduler;

class TesseractTextRecognizer final : public TextRecognizer {
public:
    struct Options {
        QString program = QStringLiteral("tesseract");  // found on PATH unless a path is given
        QString language = QStringLiteral("eng");
        // A screen takes about half a second; the limit stays well inside the dictation's own
        // processing watchdog (20 s without progress).
        Duration timeLimit = std::chrono::seconds(12);
    };

    explicit TesseractTextRecognizer(Scheduler& scheduler, Options options);
    explicit TesseractTextRecognizer(Scheduler& scheduler) : TesseractTextRecognizer(scheduler, Options{}) {}

    QCoro::Task<Result<QStringList, TextRecognitionError>> recognizeLines(QImage image) override;

    // The arguments the program gets: read standard input, write standard output, the language.
    QStringList arguments() const;
    // The image as handed over; empty when it has no pixels.
    static QByteArray encodedForRecognition(const QImage& image);
    // The lines of the program's text output, top to bottom: page breaks dropped, trailing white
    // space trimmed, the blank lines between blocks left out.
    static QStringList linesOfOutput(const QByteArray& output);

private:
    Scheduler& scheduler_;
    Options options_;
};

}  // namespace ploxen
