/*
 * Takes one recording through account check, silence check, the injected transcription operation
 * and the text rewrites, and reports the outcome to the delegate. The work itself is done by the
 * functions in `ops_`; some are tested before use and may be left empty, the others must be set.
 * Since the account can change while the transcription is awaited, its lease is checked before the
 * call, on each partial result and again afterwards.
 */
#include "speech/TranscriptionManager.h"

#include "platform/Log.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <cmath>

namespace ploxen {

namespace {

const QString kTranscriptionManagerTag = QStringLiteral("[Transcription]");

}  // namespace

bool TranscriptionManager::looksSilent(const QByteArray& wav, double* rms)
{
    constexpr qsizetype kHeader = 44;
    constexpr qsizetype kWindow = 2000;
    const qsizetype samples = (wav.size() - kHeader) / 2;
    // Recordings of up to 2000 samples (125 ms at 16 kHz) are never called silent, and `rms` stays
    // untouched. Data shorter than the header gives a zero or negative count and leaves here too,
    // before any sample is read.
    if (samples <= kWindow)
        return false;
    double loudest = 0;
    for (qsizetype start = 0; start < samples; start += kWindow) {
        const qsizetype end = std::min(samples, start + kWindow);
        double sum = 0;
        for (qsizetype i = start; i < end; ++i) {
            const double value = qFromLittleEndian<qint16>(wav.constData() + kHeader + 2 * i) / 32767.0;
            sum += value * value;
        }
        // The last window may be short, so it is divided by its own length. The loudest window
        // decides, not the average: one window at 0.01 within 20 seconds of zeros is heard, while
        // the figure over all 320,000 samples would be about 0.0008 and count as silence.
        loudest = std::max(loudest, std::sqrt(sum / double(end - start)));
    }
    if (rms)
        *rms = loudest;
    return loudest < 0.001;
}

void TranscriptionManager::clearCache()
{
    if (ops_.clearResponseCache)
        ops_.clearResponseCache();
    LogLine(QStringLiteral("[TranscriptionManager]")).text(QStringLiteral("Cleared URL cache"));
}

QCoro::Task<void> TranscriptionManager::transcribe(QByteArray audioData, std::optional<AccountDataLease> owner, CancellationToken token)
{
    // Without an owner the call belongs to the account current now. A lease without an account
    // ends the call with no report.
    const AccountDataLease lease = owner.value_or(ops_.currentLease());
    if (!lease.accountID || !ops_.isCurrent(lease) || token.isCancelled())
        co_return;
    ops_.markActivity();
    if (audioData.isEmpty()) {
        if (ops_.isCurrent(lease) && delegate_)
            delegate_->transcriptionFailed(TranscriptionError::invalidInput, std::nullopt);
        co_return;
    }
    double rms = 0;
    if (looksSilent(audioData, &rms)) {
        LogLine(QStringLiteral("[Performance]"), QStringLiteral("⚡")).text(QStringLiteral("Quick silence detection"))
            .kv(QStringLiteral("RMS"), rms);
        if (ops_.isCurrent(lease) && delegate_)
            delegate_->transcriptionFailed(TranscriptionError::emptyResult, std::nullopt);
        co_return;
    }
    QElapsedTimer timer;
    timer.start();
    // 16,000 samples of two bytes make 32,000 bytes a second. The header is counted in, so 64,044
    // bytes give 2001 ms.
    const int audioLengthMs = int(audioData.size() / 32000.0 * 1000.0);
    TranscriptionManagerDelegate* delegate = delegate_;
    auto ops = ops_;
    // The callback holds copies and not `this`. Partial results go to the delegate set when the
    // call began, whereas the final report reads `delegate_` after the wait.
    TranscriptionProgress progress = [ops, lease, delegate](const QString& text, float fraction) {
        if (ops.isCurrent(lease) && delegate)
            delegate->transcriptionPartialResult(text, fraction);
    };
    TranscriptionOutcome outcome = co_await ops_.transcribe(std::move(audioData), progress, token);
    // Checked before the outcome is looked at, so a stale call leaves neither a log line nor a
    // report, even when it failed.
    if (!ops_.isCurrent(lease) || token.isCancelled())
        co_return;
    if (!outcome.ok()) {
        LogLine(QStringLiteral("[ERROR]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Provider %1 failed").arg(ops_.selectedProviderName()))
            .kv(QStringLiteral("type"), outcome.error().typeName());
        // Only a note in the log; no second attempt follows for either kind of provider.
        if (ops_.selectedProviderIsLocal())
            LogLine(kTranscriptionManagerTag, QStringLiteral("🚫")).text(QStringLiteral("Local provider selected; cloud fallback is disabled"));
        if (ops_.logError)
            ops_.logError(ops_.selectedProviderName(), outcome.error(), audioLengthMs);
        if (delegate_)
            delegate_->transcriptionFailed(std::nullopt, outcome.error());
        co_return;
    }
    const STTTranscriptionResult& result = outcome.value();
    // The language the provider reported wins; the manager's own setting fills in when there is
    // none.
    const QString processingLanguage = result.language.value_or(language);
    QString text = result.text;
    // This rewrite runs first, so the punctuation step works on its output. Other languages skip
    // it.
    if (processingLanguage == QStringLiteral("de") || processingLanguage == QStringLiteral("auto"))
        text = ops_.preserveCodeSwitching ? ops_.preserveCodeSwitching(text, processingLanguage) : text;
    text = ops_.replacePunctuation ? ops_.replacePunctuation(text, processingLanguage) : text;
    const int latency = int(timer.elapsed());
    if (ops_.logTranscription)
        ops_.logTranscription(result, audioLengthMs);
    // Counts only: the transcript itself never goes to the log.
    LogLine(kTranscriptionManagerTag, QStringLiteral("✅")).text(QStringLiteral("Provider success"))
        .kv(QStringLiteral("chars"), int(text.size())).kv(QStringLiteral("latencyMs"), latency);
    PloxenTranscriptionResult finished{text, result.language, latency, result.providerInfo.isLocal, result.providerInfo.provider,
                                       result.providerInfo.model, result.latencyDiagnostics, audioLengthMs / 1000.0};
    // Set only when a rewrite changed something, so the delegate can tell the words as recognised
    // from the final text.
    if (text != result.text)
        finished.heardText = result.text;
    if (delegate_)
        delegate_->transcriptionCompleted(finished);
}

}  // namespace ploxen
