/*
 * Backs the callbacks that the presentation coordinator and its services call with plain fields a
 * test can set and read. Each callback captures the fake itself, so a switch changed in mid-test
 * counts from the next call, and the lists fill as calls arrive. Transcription takes its reply
 * when called, then a coroutine waits on the shared scheduler before it answers, fails or throws.
 * The callbacks hold a bare pointer to their fake, so it must outlive them and stay where it is.
 */
#pragma once

// The live preview's surroundings in memory: settings switches, a recogniser that answers from a
// script after a virtual delay, and recorders for what was shown, written, deleted and undone.

#include "dictation/completion/DictationPresentationCoordinator.h"
#include "platform/Async.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <stdexcept>
#include <vector>

namespace ploxen::test {

struct PreviewOperationsFake {
    struct Reply {
        LivePreviewTranscription outcome;
        Duration delay = Duration::zero();
        // A recogniser that does not stop when asked still answers after a stop.
        bool ignoresCancellation = false;
        // Thrown only after the delay; a wait that is cancelled first ends in the cancelled error
        // instead.
        bool throws = false;
    };
    struct Injection {
        QString text;
        PloxenTextInjectionMode mode;
        std::optional<QString> previous;
        bool operator==(const Injection&) const = default;
    };

    explicit PreviewOperationsFake(Scheduler& scheduler) : scheduler_(scheduler) {}

    static Reply text(const QString& text, Duration delay = Duration::zero())
    {
        return Reply{DictationLivePreviewTranscript{text, std::nullopt}, delay};
    }
    static Reply error(LivePreviewTranscriptionError error, Duration delay = Duration::zero())
    {
        return Reply{failure(std::move(error)), delay};
    }

    // Settings and focus.
    bool runLivePreview = true;
    bool injectLivePreview = true;
    bool injectPostRelease = true;
    bool presentPostRelease = true;
    bool recording = true;
    bool inAppTarget = true;
    QString language = QStringLiteral("en");
    // Set to nullopt to make the capture callback return no audio.
    std::optional<QByteArray> audio = QByteArray("RIFF-snapshot");

    // The recogniser answers with the scripted replies in order, then with `defaultReply`.
    std::deque<Reply> replies;
    // Copied for each call once the queue is empty, so it never runs out.
    Reply defaultReply = text(QStringLiteral("hello"));
    int transcriptionCalls = 0;

    // This and the delete switch change only the returned result: a failed attempt is still
    // recorded.
    bool injectSucceeds = true;
    bool deleteSucceeds = true;

    QStringList presented;
    QList<float> progresses;
    std::vector<Injection> injections;
    QStringList inAppClears;
    std::vector<int> deletions;
    int undos = 0;

    DictationPresentationCoordinator::Operations operations()
    {
        DictationPresentationCoordinator::Operations ops;
        ops.shouldRunLivePreview = [this] { return runLivePreview; };
        ops.shouldInjectLivePreview = [this] { return injectLivePreview; };
        // Needs recording to be off as well, so with the default fields this is false until a test
        // clears `recording`.
        ops.shouldInjectPostReleasePreview = [this] { return injectPostRelease && !recording; };
        ops.shouldPresentPostReleasePreview = [this] { return presentPostRelease; };
        ops.isRecording = [this] { return recording; };
        ops.currentLanguage = [this] { return language; };
        ops.capturePreviewAudio = [this] { return audio; };
        // The audio is ignored, so replies depend only on call order. With two scripted replies,
        // the third call gets `defaultReply`.
        ops.transcribePreview = [this](QByteArray, CancellationToken token) {
            ++transcriptionCalls;
            Reply reply = defaultReply;
            if (!replies.empty()) {
                reply = replies.front();
                replies.pop_front();
            }
            return answer(scheduler_, reply, token);
        };
        // Both lists grow together, so the same index in each describes one call.
        ops.presentPartial = [this](const QString& text, float progress) {
            presented << text;
            progresses << progress;
        };
        ops.injectPreview = [this](const QString& text, PloxenTextInjectionMode mode,
                                   const std::optional<QString>& previous) {
            injections.push_back({text, mode, previous});
            return injectSucceeds;
        };
        ops.isInAppTargetActive = [this] { return inAppTarget; };
        ops.clearInAppPreview = [this](const QString& previous) { inAppClears << previous; };
        ops.deleteExternalCharacters = [this](int count) {
            deletions.push_back(count);
            return deleteSucceeds;
        };
        ops.undoExternalInjection = [this] { ++undos; };
        return ops;
    }

private:
    // Reply and token are taken by value so that the coroutine keeps its own copies across the
    // suspension; the scheduler is a reference and must outlive the wait.
    static QCoro::Task<LivePreviewTranscription> answer(Scheduler& scheduler, Reply reply, CancellationToken token)
    {
        // With a zero delay the token is never looked at, so even a cancelled call gets its
        // scripted reply. A test of cancellation needs a positive delay.
        if (reply.delay > Duration::zero()) {
            // Named first: GCC 12 destroys a temporary of a co_await full-expression twice.
            const CancellationToken sleepToken = reply.ignoresCancellation ? CancellationToken() : token;
            const bool finished = co_await sleepFor(scheduler, reply.delay, sleepToken);
            if (!finished)
                co_return LivePreviewTranscription(failure(LivePreviewTranscriptionError::cancelled()));
        }
        // Thrown inside the coroutine, so it reaches whoever awaits the task, not the caller that
        // creates it.
        if (reply.throws)
            throw std::runtime_error("recogniser crashed");
        co_return reply.outcome;
    }

    Scheduler& scheduler_;
};

// The neighbouring services in memory: the thought-aware cue is any text holding "side note".
struct PreviewServicesFake {
    QStringList ingested;
    QStringList endedSessions;
    int stagedClears = 0;
    std::vector<SonvaleLivePreviewMetrics> staged;
    QStringList punctuationLanguages;

    LivePreviewServices services()
    {
        LivePreviewServices out;
        // The language is only recorded and does not affect the result. `replace` edits in place,
        // hence the copy: "one comma two" becomes "one, two", while "one Comma two" stays as it
        // is.
        out.replacePunctuation = [this](const QString& text, const QString& language) {
            punctuationLanguages << language;
            QString replaced = text;
            return replaced.replace(QStringLiteral(" comma"), QStringLiteral(","));
        };
        out.isThoughtAwareCueActive = [](const QString& text) {
            return text.contains(QStringLiteral("side note"), Qt::CaseInsensitive);
        };
        out.ingestPreviewText = [this](const QString& text) { ingested << text; };
        out.endSentenceSession = [this](const QString& reason) { endedSessions << reason; };
        out.clearStagedLivePreviewCycle = [this] { ++stagedClears; };
        out.stageLivePreviewCycle = [this](const SonvaleLivePreviewMetrics& metrics) { staged.push_back(metrics); };
        return out;
    }
};

}  // namespace ploxen::test
