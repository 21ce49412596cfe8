#pragma once

// The streaming transcriber's calls as a test drives them: replies per chunk index, chunks held
// until released, a deterministic clean-up that marks its text and a model edit that answers,
// fails, translates or answers only when the test lets every call end (releaseAll).

#include "meetings/StreamingTranscriber.h"
#include "platform/Async.h"
#include "platform/SharedCompletion.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace ploxen::test {

struct FakeMeetingCalls {
    std::map<qint64, Result<STTTranscriptionResult, StreamingTranscriberError>> replies;
    std::map<qint64, SharedCompletion<bool>> held;
    QList<qint64> transcribed;
    QStringList hints;
    QStringList modelInputs;
    // The model's answer to a text; none: it never answers.
    std::function<std::optional<Result<QString, QString>>(const QString&)> model = [](const QString& text) {
        return std::optional<Result<QString, QString>>(Result<QString, QString>(text + QStringLiteral(" (edited)")));
    };

    static STTTranscriptionResult text(const QString& text, std::optional<QString> language = std::nullopt)
    {
        STTTranscriptionResult result;
        result.text = text;
        result.language = language;
        result.providerInfo.provider = QStringLiteral("fake");
        result.providerInfo.model = QStringLiteral("m");
        return result;
    }

    void hold(qint64 index) { held.emplace(index, SharedCompletion<bool>()); }
    void release(qint64 index) { held.at(index).complete(true); }
    // Every held chunk and unanswered edit answers, late: the calls the transcriber gave up on end
    // before the test does.
    void releaseAll()
    {
        for (const auto& [index, gate] : held)
            gate.complete(true);
        unanswered.complete(true);
        unanswered = SharedCompletion<bool>();
    }
    SharedCompletion<bool> unanswered;

    StreamingTranscriber::Operations operations()
    {
        StreamingTranscriber::Operations ops;
        ops.transcribe = keepingCaptures([this](QByteArray, qint64 index, QString hint,
                                CancellationToken) -> QCoro::Task<Result<STTTranscriptionResult, StreamingTranscriberError>> {
            transcribed.append(index);
            hints.append(hint);
            if (held.count(index)) {
                const SharedCompletion<bool> gate = held.at(index);
                co_await gate.wait();
            }
            const auto found = replies.find(index);
            if (found == replies.end())
                co_return Result<STTTranscriptionResult, StreamingTranscriberError>(text(QStringLiteral("Chunk %1.").arg(index)));
            // A copy: QCoro moves from an lvalue given to co_return, which would empty the reply.
            co_return Result<STTTranscriptionResult, StreamingTranscriberError>(found->second);
        });
        ops.deterministicCleanup = [](const QString& text) { return text; };
        ops.modelEdit = keepingCaptures([this](QString text, QString, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            modelInputs.append(text);
            const auto answer = model(text);
            if (!answer) {
                const SharedCompletion<bool> late = unanswered;
                co_await late.wait();
                co_return Result<QString, QString>(failure(QStringLiteral("no answer")));
            }
            co_return *answer;
        });
        ops.normalizeModelOutput = [](const QString& text) { return text.trimmed(); };
        return ops;
    }
};

// A chunk file with a few bytes in `folder`.
inline AudioChunk chunkFile(const QTemporaryDir& folder, qint64 index, QDateTime start, double duration = 30)
{
    const QString path = folder.filePath(QStringLiteral("chunk_%1.wav").arg(index, 3, 10, QLatin1Char('0')));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("RIFF....WAVE");
    return AudioChunk{path, index, start, duration};
}

}  // namespace ploxen::test
