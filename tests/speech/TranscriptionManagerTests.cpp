/*
 * Drives the transcription manager with a fake set of operations and checks which input reaches
 * the transcriber, what the delegate receives, and what happens once the account lease has
 * changed. The fixture hands the manager callbacks that read its own fields, so a test steers the
 * manager by changing those fields between calls. Each call is driven through finishOnNow before
 * the recorder is read, so completions and failures can be checked in order.
 */
#include "speech/TranscriptionManager.h"

#include "speech/SpeechTestFakes.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct TranscriptionManagerRecorder final : TranscriptionManagerDelegate {
    QList<PloxenTranscriptionResult> completed;
    QList<std::pair<std::optional<TranscriptionError>, std::optional<SpeechError>>> failed;
    void transcriptionCompleted(const PloxenTranscriptionResult& result) override { completed.append(result); }
    void transcriptionFailed(const std::optional<TranscriptionError>& error, const std::optional<SpeechError>& provider) override
    {
        failed.append({error, provider});
    }
    void transcriptionPartialResult(const QString&, float) override {}
};

QByteArray transcriptionManagerWav(int samples, qint16 value)
{
    // The first 44 bytes, the header, are reused unchanged for any sample count; the 16-bit
    // little-endian samples follow, two bytes each.
    QByteArray wav = test::speechTestWav(0).left(44);
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(value, data.data() + 2 * i);
    return wav + data;
}

class TranscriptionManagerTests : public ::testing::Test {
protected:
    // The manager is returned by value, but its callbacks and delegate pointer refer to the
    // fixture, so they see later changes to lease and answer.
    TranscriptionManager makeManager()
    {
        TranscriptionManager::Operations ops;
        ops.currentLease = [this] { return lease; };
        ops.isCurrent = [this](const AccountDataLease& l) { return l == lease; };
        ops.markActivity = [] {};
        ops.selectedProviderName = [] { return QStringLiteral("sonvale-parakeet (Parakeet (Sonvale))"); };
        ops.selectedProviderIsLocal = [] { return true; };
        ops.transcribe = [this](QByteArray, TranscriptionProgress, CancellationToken) -> QCoro::Task<TranscriptionOutcome> {
            ++calls;
            co_return TranscriptionOutcome(answer);
        };
        // Hands the text back untouched and only counts, so codeSwitched tells how many results
        // got this far.
        ops.preserveCodeSwitching = [this](const QString& text, const QString&) {
            ++codeSwitched;
            return text;
        };
        ops.replacePunctuation = [](const QString& text, const QString&) { return QString(text).replace(QStringLiteral(" comma"), QStringLiteral(",")); };
        TranscriptionManager manager(ops);
        manager.setDelegate(&delegate);
        return manager;
    }

    AccountDataLease lease{QUuid::createUuid(), QUuid::createUuid()};
    TranscriptionOutcome answer = STTTranscriptionResult{QStringLiteral("hello comma world"), std::nullopt, 5, std::nullopt,
                                                         std::nullopt, std::nullopt,
                                                         ProviderInfo{QStringLiteral("sonvale-parakeet"), QStringLiteral("m"), QStringLiteral("v3"), QStringLiteral("Sonvale"), true}};
    int calls = 0;
    int codeSwitched = 0;
    TranscriptionManagerRecorder delegate;
};

TEST_F(TranscriptionManagerTests, SilenceAnywhereButNotEverywhereReachesTheRegistry)
{
    TranscriptionManager manager = makeManager();
    test::finishOnNow(manager.transcribe(QByteArray(), std::nullopt));
    ASSERT_EQ(delegate.failed.size(), 1);
    EXPECT_EQ(delegate.failed.first().first, TranscriptionError::invalidInput);

    test::finishOnNow(manager.transcribe(transcriptionManagerWav(2000, 0), std::nullopt));
    // The empty input above was refused before the transcriber, so this is the first call; one
    // more silent sample, 2001, is enough to be refused as emptyResult.
    EXPECT_EQ(calls, 1) << "2000 samples are too few to judge";
    test::finishOnNow(manager.transcribe(transcriptionManagerWav(2001, 0), std::nullopt));
    EXPECT_EQ(delegate.failed.last().first, TranscriptionError::emptyResult);
    // Quiet for the first 0.125 s, speech afterwards: not silence.
    QByteArray late = transcriptionManagerWav(2000, 0) + transcriptionManagerWav(8000, 3000).mid(44);
    // mid(44) dropped the second header, leaving 2000 zeros and 8000 samples of 3000 behind one
    // header.
    test::finishOnNow(manager.transcribe(late, std::nullopt));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(delegate.completed.size(), 2);
    EXPECT_EQ(delegate.completed.last().text, QStringLiteral("hello, world"));
    // heardText keeps the words from before the comma was replaced.
    EXPECT_EQ(delegate.completed.last().heardText, QStringLiteral("hello comma world"));
    EXPECT_EQ(codeSwitched, 2) << "no language: the manager's auto";
    EXPECT_FALSE(delegate.completed.last().language.has_value());
}

TEST_F(TranscriptionManagerTests, ResultsOfAnAccountNoLongerCurrentAreDropped)
{
    TranscriptionManager manager = makeManager();
    AccountDataLease old = lease;
    // old keeps the previous generation and so no longer equals the current lease.
    lease.generation = QUuid::createUuid();
    test::finishOnNow(manager.transcribe(transcriptionManagerWav(100, 2000), old));
    EXPECT_EQ(calls, 0);
    AccountDataLease nobody;
    lease = nobody;
    // With a default lease as the current one and none passed in, the clip is dropped too, without
    // a failure being reported.
    test::finishOnNow(manager.transcribe(transcriptionManagerWav(100, 2000), std::nullopt));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(delegate.completed.isEmpty());
    EXPECT_TRUE(delegate.failed.isEmpty());
}

}  // namespace
}  // namespace ploxen
