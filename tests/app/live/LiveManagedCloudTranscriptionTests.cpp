// Speech's managed route in the running application: through the registered implementation to the
// loopback backend for the signed-in account, one retry after a refused device token, the backend's
// failures as speech's own error kinds, and unavailable again once the implementation is withdrawn.

#include "app/live/LiveManagedCloudTranscription.h"

#include "platform/WavFile.h"
#include "support/AccountHarness.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Withdraws the registration however the test ends.
struct ManagedRouteRegistration {
    explicit ManagedRouteRegistration(ManagedCloudTranscription* implementation)
    {
        ManagedCloudTranscription::setLiveImplementation(implementation);
    }
    ~ManagedRouteRegistration() { ManagedCloudTranscription::setLiveImplementation(nullptr); }
};

QByteArray managedRouteWav()
{
    WavAudio audio;
    audio.sampleRate = 16000;
    audio.channels = {std::vector<float>(1600, 0.1f)};
    return WavFile::encodePcm16(audio);
}

TEST(LiveManagedCloudTranscription, ASignedInUsersRecordingIsTranscribedAfterOneRetryWhenTheTokenWasRefused)
{
    test::AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("pw"));
    h.finish(h.manager->checkSession());
    LiveManagedCloudTranscription route(*h.backendHarness.client, *h.manager);
    ManagedRouteRegistration registration(&route);
    ManagedCloudTranscription& live = ManagedCloudTranscription::live();
    EXPECT_FALSE(live.isSignedIn());

    ASSERT_TRUE(h.finish(h.manager->signIn(QStringLiteral("ada@example.com"), QStringLiteral("pw"))).ok());
    EXPECT_TRUE(live.isSignedIn());
    ASSERT_TRUE(test::waitUntil([&] { return live.hasManagedProxyCredentials(); }));
    h.backend().expireDeviceTokens("DEVICE_TOKEN_REVOKED");
    h.backend().setTranscriptionReply(R"({"text":" hello world ","words":[{"word":"hello","start":0,"end":0.4,"confidence":0.9}],
        "languages":[{"code":"en"}],"_meta":{"provider":"groq","model":"whisper","processing_ms":900,"fallback_used":true,
        "attempt_count":2}})");

    const QByteArray wav = managedRouteWav();
    const auto outcome = test::finishOnEventLoop(live.transcribe(wav, ManagedTranscriptionEngine::groq, ManagedTranscriptionEngine::openai,
                                                                 QStringLiteral("whisper-large-v3-turbo"), QStringLiteral("en"),
                                                                 {QStringLiteral("Ploxen")}));
    ASSERT_TRUE(outcome.ok()) << outcome.error().localizedDescription().toStdString();
    const ProxyTranscriptionResult& result = outcome.value();
    EXPECT_EQ(result.text, QStringLiteral(" hello world "));
    EXPECT_EQ(result.provider, QStringLiteral("groq"));
    EXPECT_EQ(result.processingMs, 900);
    EXPECT_TRUE(result.fallbackUsed);
    EXPECT_EQ(result.attemptCount, 2);
    EXPECT_EQ(result.detectedLanguages, QStringList{QStringLiteral("en")});
    ASSERT_TRUE(result.wordTimings);
    EXPECT_EQ(result.wordTimings->first().word, QStringLiteral("hello"));
    EXPECT_EQ(result.wordTimings->first().confidence, 0.9);
    // The refused token was replaced once and the recording sent twice, byte for byte.
    EXPECT_EQ(h.backend().issuedDeviceTokenCount(), 2);
    const auto sent = h.backend().requestsTo("/functions/v1/transcribe");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.last().body.contains(wav));
}

TEST(LiveManagedCloudTranscription, BackendFailuresBecomeSpeechsErrorKinds)
{
    HttpError dropped;
    dropped.kind = HttpError::Kind::transport;
    HttpError cancelledTransfer;
    cancelledTransfer.kind = HttpError::Kind::cancelled;
    struct Case {
        ManagedCallError error;
        SpeechError::Kind kind;
        bool cancellation;
        QString typeName;
    };
    const Case cases[] = {
        {ManagedCallError::cancelledError(), SpeechError::Kind::cancelled, true, QStringLiteral("CancellationError")},
        {ManagedCallError::fromTransport(dropped), SpeechError::Kind::network, false, QStringLiteral("URLError")},
        // A transfer stopped by its token is the caller's own cancellation.
        {ManagedCallError::fromTransport(cancelledTransfer), SpeechError::Kind::cancelled, true, QStringLiteral("CancellationError")},
        {ManagedCallError::exhausted(), SpeechError::Kind::managedExhausted, false, QStringLiteral("ManagedTranscriptionExhaustedError")},
        {ManagedCallError::fromProxy(ProxyError::notConfigured()), SpeechError::Kind::other, false, QStringLiteral("ProxyError")},
    };
    for (const Case& c : cases) {
        const SpeechError error = LiveManagedCloudTranscription::speechError(c.error);
        EXPECT_EQ(error.kind(), c.kind) << c.typeName.toStdString();
        EXPECT_EQ(error.isCancellation(), c.cancellation) << c.typeName.toStdString();
        EXPECT_EQ(error.typeName(), c.typeName);
    }
    // An unconfigured backend says so, not that a Groq key is missing.
    const QString text = LiveManagedCloudTranscription::speechError(ManagedCallError::fromProxy(ProxyError::notConfigured())).localizedDescription();
    EXPECT_TRUE(text.contains(QStringLiteral("not configured"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Groq API key")));
}

TEST(LiveManagedCloudTranscription, WithoutARegisteredImplementationTheRouteIsUnavailable)
{
    test::AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("pw"));
    ASSERT_TRUE(h.finish(h.manager->signIn(QStringLiteral("ada@example.com"), QStringLiteral("pw"))).ok());
    LiveManagedCloudTranscription route(*h.backendHarness.client, *h.manager);
    {
        ManagedRouteRegistration registration(&route);
        EXPECT_TRUE(ManagedCloudTranscription::live().isSignedIn());
    }
    ManagedCloudTranscription& live = ManagedCloudTranscription::live();
    EXPECT_FALSE(live.isSignedIn());
    const auto outcome = test::finishOnEventLoop(live.transcribe(managedRouteWav(), ManagedTranscriptionEngine::groq,
                                                                 ManagedTranscriptionEngine::openai, QString(), QString(), {}));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().typeName(), QStringLiteral("ProxyError"));
    EXPECT_TRUE(h.backend().requestsTo("/functions/v1/transcribe").isEmpty());
}

}  // namespace
}  // namespace ploxen
