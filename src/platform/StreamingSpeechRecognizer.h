#pragma once

// On-device streaming speech recognition for wake phrases: a recognizer for one locale spots the
// given key phrases in microphone audio and reports each spotted phrase as a partial result with
// per-segment confidences. Real form: pocketsphinx keyphrase spotting with the US English model
// (other languages have no model: `forLocale` gives none). In-memory form: results scripted by
// tests. Results and errors arrive on the main thread, only for the task that is current: a task
// that was cancelled or replaced never reports again.

#include "platform/AudioInput.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

struct StreamingRecognitionResult {
    QString text;
    QList<float> segmentConfidences;
    // When the audio that completed this result was captured (its block's timestamp), if known.
    std::optional<SteadyTime> audioTime;
};

class StreamingSpeechRecognizer {
public:
    using ResultHandler = std::function<void(const std::optional<StreamingRecognitionResult>& result,
                                             const std::optional<QString>& error)>;

    virtual ~StreamingSpeechRecognizer() = default;
    virtual bool isAvailable() const = 0;
    virtual bool supportsOnDeviceRecognition() const = 0;
    // True when results name only the spotted phrase, never the words said around it.
    virtual bool spotsPhrasesOnly() const { return false; }
    // Starts a task spotting `keyphrases`; `sensitivity` 0.3 (strict) to 0.95 (lenient). Main thread.
    virtual void startTask(const QStringList& keyphrases, float sensitivity, ResultHandler handler) = 0;
    // Audio of the current task; called on the capture thread.
    virtual void append(const AudioInputBlock& block) = 0;
    virtual void endAudio() = 0;
    // Ends the current task; nothing more is reported for it. Main thread.
    virtual void cancelTask() = 0;

    // The pocketsphinx recognizer for `localeIdentifier` ("en-US"), or none when no model exists
    // for its language.
    static std::unique_ptr<StreamingSpeechRecognizer> forLocale(const QString& localeIdentifier);
};

class InMemoryStreamingSpeechRecognizer : public StreamingSpeechRecognizer {
public:
    bool available = true;
    bool onDevice = true;
    bool phrasesOnly = false;
    QStringList keyphrases;
    int tasksStarted = 0;
    int tasksCancelled = 0;
    int blocksAppended = 0;

    bool isAvailable() const override { return available; }
    bool supportsOnDeviceRecognition() const override { return onDevice; }
    bool spotsPhrasesOnly() const override { return phrasesOnly; }
    void startTask(const QStringList& phrases, float, ResultHandler handler) override
    {
        ++tasksStarted;
        keyphrases = phrases;
        handler_ = std::move(handler);
    }
    void append(const AudioInputBlock&) override
    {
        std::lock_guard<std::mutex> lock(appendLock_);
        ++blocksAppended;
    }
    void endAudio() override {}
    void cancelTask() override
    {
        ++tasksCancelled;
        handler_ = nullptr;
    }
    // Delivers a result (or an error) to the current task, as the recognizer would.
    void deliver(const QString& text, QList<float> confidences = {}, std::optional<SteadyTime> audioTime = std::nullopt)
    {
        if (handler_)
            handler_(StreamingRecognitionResult{text, std::move(confidences), audioTime}, std::nullopt);
    }
    void fail(const QString& error)
    {
        if (handler_)
            handler_(std::nullopt, error);
    }
    bool hasTask() const { return handler_ != nullptr; }

private:
    ResultHandler handler_;
    std::mutex appendLock_;
};

}  // namespace ploxen
