#include "settings/SpeechProviderPreferences.h"

#include "settings/LocalPrivacyPolicy.h"
#include "platform/Log.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>

using namespace ploxen;

namespace ploxen {
static void PrintTo(STTProviderType t, std::ostream* os) { *os << STTProvider::persistedRawValue(t).toStdString(); }
}  // namespace ploxen

namespace {

const STTProviderType kLocal = STTProviderType::sonvaleParakeet;
const STTProviderType kGroq = STTProviderType::groqCloud;

// The lines written while it lives, and the warnings and failures among them.
struct LogLines {
    test::LogCapture capture;
    QStringList lines() const { return capture.texts(); }
    QStringList warnings() const
    {
        QStringList out;
        for (const auto& line : capture.lines()) {
            if (line.level >= LogLevel::Warning)
                out << line.text;
        }
        return out;
    }
};

// The journal entries since `from`, those of one service only.
QStringList callsSince(const test::ServiceJournal& journal, qsizetype from, const QString& prefix)
{
    QStringList out;
    for (qsizetype i = from; i < journal.calls.size(); ++i) {
        if (journal.calls[i].startsWith(prefix))
            out << journal.calls[i];
    }
    return out;
}

// The three settled routes and what the store holds in each.
void expectRoute(const SettingsStore& s, STTProviderType provider, bool cloud, bool fallback)
{
    EXPECT_EQ(s.selectedProvider(), provider);
    EXPECT_EQ(s.useCloud(), cloud);
    EXPECT_EQ(s.temporaryCloudTranscriptionFallback(), fallback);
}

}  // namespace

TEST(SpeechProviderPreferences, AFreshInstallationLoadsTheLocalRouteAndWritesItsProvider)
{
    LogLines log;
    test::SettingsStoreHarness h;
    auto& s = h.make();
    expectRoute(s, kLocal, false, false);
    EXPECT_FALSE(s.localPrivacyModeEnabled());
    EXPECT_TRUE(s.useOnDevice());
    EXPECT_EQ(s.managedTranscriptionEngine(), ManagedTranscriptionEngine::groq);
    for (auto* flag : {&s.enableLiveStreamingDictation, &s.enableAdminSonvaleParakeet,
                       &s.enableAdminSonvaleStreamingPreview, &s.enableAdminPartialInjectionPreview,
                       &s.enableAdminChunkedLivePreview})
        EXPECT_FALSE((*flag)()) << flag->name().toStdString();

    // Written directly during construction, before any debounced flush.
    const auto defaults = h.standard();
    EXPECT_EQ(defaults->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("sonvale-parakeet"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("selectedSTTProvider")));
    EXPECT_EQ(defaults->boolValue(QStringLiteral("enableLiveStreamingDictation")), false);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("🔧 [SettingsStore] Loaded provider: Parakeet (Sonvale)")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(SpeechProviderPreferences, TheProviderIsResolvedFromTheStoredKeysAndWrittenBackCanonically)
{
    struct Case {
        const char* name;
        std::map<QString, QVariant> stored;
        STTProviderType provider;
        bool useCloud;
        std::optional<QString> legacyAfter;  // "selectedSTTProvider" afterwards; none = absent
    };
    const QString local = QStringLiteral("sonvale-parakeet");
    const QString groq = QStringLiteral("groq-cloud");
    const QString sp = QStringLiteral("selectedProvider"), legacy = QStringLiteral("selectedSTTProvider"),
                  cloud = QStringLiteral("useCloud"), privacy = QStringLiteral("localPrivacyModeEnabled");
    const std::vector<Case> cases = {
        {"legacy whisperkit", {{legacy, QStringLiteral("whisperkit")}}, kLocal, false, local},
        {"legacy already canonical", {{legacy, local}}, kLocal, false, local},
        {"legacy groq", {{legacy, QStringLiteral("GROQ-CLOUD")}}, kGroq, true, groq},
        {"legacy key of the wrong type is rewritten", {{legacy, 3}}, kLocal, false, local},
        {"cloud switch alone", {{cloud, true}}, kGroq, true, std::nullopt},
        {"cloud switch alone, privacy on", {{cloud, true}, {privacy, true}}, kLocal, false, std::nullopt},
        {"cloud switch false", {{cloud, false}}, kLocal, false, std::nullopt},
        {"groq stored, privacy on", {{sp, groq}, {privacy, true}}, kLocal, false, std::nullopt},
        {"padded and capitalised id", {{sp, QStringLiteral(" Groq-Cloud\n")}}, kGroq, true, std::nullopt},
        {"groq wins over a stored false cloud switch", {{sp, groq}, {cloud, false}}, kGroq, true, std::nullopt},
        {"local wins over a stored true cloud switch", {{sp, local}, {cloud, true}}, kLocal, false, std::nullopt},
        {"unknown id falls through to the legacy key", {{sp, QStringLiteral("local-llama")}, {legacy, groq}}, kGroq,
         true, groq},
        {"id of the wrong type", {{sp, 7}, {cloud, true}}, kGroq, true, std::nullopt},
        {"blank id", {{sp, QStringLiteral("   ")}}, kLocal, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsStoreHarness h;
        for (const auto& [key, value] : c.stored)
            ASSERT_TRUE(h.standard()->setValue(key, value));
        auto& s = h.make(false);
        expectRoute(s, c.provider, c.useCloud, false);
        EXPECT_EQ(h.standard()->stringValue(sp), STTProvider::persistedRawValue(c.provider));
        EXPECT_EQ(h.standard()->stringValue(legacy), c.legacyAfter);
    }
}

TEST(SpeechProviderPreferences, OtherStoredValuesAreReadWithTheirFallbacks)
{
    struct Case {
        const char* name;
        std::map<QString, QVariant> stored;
        std::function<bool(const SettingsStore&)> check;
    };
    const std::vector<Case> cases = {
        {"engine openai", {{QStringLiteral("managedTranscriptionEngine"), QStringLiteral("openai")}},
         [](auto& s) { return s.managedTranscriptionEngine() == ManagedTranscriptionEngine::openai; }},
        {"engine is matched exactly", {{QStringLiteral("managedTranscriptionEngine"), QStringLiteral("OpenAI")}},
         [](auto& s) { return s.managedTranscriptionEngine() == ManagedTranscriptionEngine::groq; }},
        {"engine of the wrong type", {{QStringLiteral("managedTranscriptionEngine"), 1}},
         [](auto& s) { return s.managedTranscriptionEngine() == ManagedTranscriptionEngine::groq; }},
        {"on-device off", {{QStringLiteral("useOnDevice"), false}}, [](auto& s) { return !s.useOnDevice(); }},
        {"on-device not a truth value", {{QStringLiteral("useOnDevice"), QStringLiteral("no")}},
         [](auto& s) { return s.useOnDevice(); }},
        {"fallback as stored", {{QStringLiteral("temporaryCloudTranscriptionFallback"), true}},
         [](auto& s) { return s.temporaryCloudTranscriptionFallback(); }},
        {"fallback dropped in privacy mode",
         {{QStringLiteral("temporaryCloudTranscriptionFallback"), true}, {QStringLiteral("localPrivacyModeEnabled"), true}},
         [](auto& s) { return !s.temporaryCloudTranscriptionFallback() && s.localPrivacyModeEnabled(); }},
        {"mirrors follow the live switch, their own keys unread",
         {{QStringLiteral("enableLiveStreamingDictation"), true}, {QStringLiteral("enableAdminChunkedLivePreview"), false}},
         [](auto& s) {
             return s.enableAdminSonvaleParakeet() && s.enableAdminSonvaleStreamingPreview()
                 && s.enableAdminPartialInjectionPreview() && s.enableAdminChunkedLivePreview();
         }},
        {"mirrors stored on stay off with the live switch off", {{QStringLiteral("enableAdminSonvaleParakeet"), true}},
         [](auto& s) { return !s.enableAdminSonvaleParakeet(); }},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        for (const auto& [key, value] : c.stored)
            ASSERT_TRUE(h.standard()->setValue(key, value));
        EXPECT_TRUE(c.check(h.make())) << c.name;
    }

    // A live switch that is not a truth value reads as off and is repaired on disk.
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("enableLiveStreamingDictation"), QStringLiteral("yes"));
    EXPECT_FALSE(h.make().enableLiveStreamingDictation());
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("enableLiveStreamingDictation")), false);
}

TEST(SpeechProviderPreferences, PrivacyModeWithGroqStoredPushesTheLocalRoute)
{
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("selectedProvider"), QStringLiteral("groq-cloud"));
    h.standard()->setBool(QStringLiteral("useCloud"), true);
    h.standard()->setBool(QStringLiteral("localPrivacyModeEnabled"), true);
    auto& s = h.make();
    EXPECT_FALSE(s.useCloud());
    EXPECT_EQ(h.transcription.useCloud, false);
    EXPECT_EQ(h.transcription.useOnDevice, true);
    // The registry is told later, by a main-thread task, and then gets the language.
    EXPECT_FALSE(h.providers.selected);
    h.settle();
    EXPECT_EQ(h.providers.selected, kLocal);
    EXPECT_EQ(callsSince(h.journal, 0, QStringLiteral("providers.")),
              (QStringList{QStringLiteral("providers.selected=sonvale-parakeet"), QStringLiteral("providers.language=auto")}));
}

TEST(SpeechProviderPreferences, ThePushToTranscriptionFollowsTheFixedOrder)
{
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("selectedProvider"), QStringLiteral("groq-cloud"));
    h.standard()->setBool(QStringLiteral("useOnDevice"), false);
    h.make();
    const QStringList pushes = callsSince(h.journal, 0, QStringLiteral("transcription."));
    const auto cloudAt = pushes.indexOf(QStringLiteral("transcription.useCloud=1"));
    const auto languageAt = pushes.indexOf(QStringLiteral("transcription.language=auto"));
    const auto onDeviceAt = pushes.indexOf(QStringLiteral("transcription.useOnDevice=0"));
    ASSERT_GE(cloudAt, 0) << pushes.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(cloudAt, languageAt);
    EXPECT_LT(languageAt, onDeviceAt);
}

TEST(SpeechProviderPreferences, WithoutSynchronisingNothingIsPushedButTheWriteBacksHappen)
{
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("selectedSTTProvider"), QStringLiteral("distil-whisper"));
    h.make(false);
    h.settle();
    EXPECT_TRUE(callsSince(h.journal, 0, QStringLiteral("transcription.useCloud")).isEmpty());
    EXPECT_TRUE(callsSince(h.journal, 0, QStringLiteral("providers.")).isEmpty());
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("selectedSTTProvider")), QStringLiteral("sonvale-parakeet"));
}

TEST(SpeechProviderPreferences, ProviderAndCloudSwitchStayTwoViewsOfOneChoice)
{
    LogLines log;
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    const auto mark = h.journal.calls.size();

    s.selectedProvider = kGroq;
    expectRoute(s, kGroq, true, false);
    EXPECT_EQ(h.transcription.useCloud, true);
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("groq-cloud"));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("useCloud")), true);
    EXPECT_EQ(h.providers.selected, kGroq);

    s.useCloud = false;
    expectRoute(s, kLocal, false, false);
    s.useCloud = true;
    expectRoute(s, kGroq, true, false);
    // Two quick changes schedule two hand-overs; both apply the provider current when they run.
    s.selectedProvider = kLocal;
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("useCloud")), false);
    const QStringList handovers = callsSince(h.journal, mark, QStringLiteral("providers.selected"));
    ASSERT_GE(handovers.size(), 2);
    EXPECT_EQ(handovers.mid(handovers.size() - 2),
              (QStringList{QStringLiteral("providers.selected=sonvale-parakeet"),
                           QStringLiteral("providers.selected=sonvale-parakeet")}));
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(QLatin1Char('\n')).toStdString();
}

TEST(SpeechProviderPreferences, InPrivacyModeTheCloudSnapsBack)
{
    test::SettingsStoreHarness h;
    h.standard()->setBool(QStringLiteral("localPrivacyModeEnabled"), true);
    auto& s = h.make();
    h.settle();
    s.useCloud = true;
    expectRoute(s, kLocal, false, false);
    EXPECT_EQ(h.transcription.useCloud, false);
    // The provider is refused before it reaches the cloud switch: nobody sees the cloud on.
    QList<bool> cloudSeen;
    s.useCloud.observe([&](bool on) { cloudSeen << on; });
    s.selectedProvider = kGroq;
    expectRoute(s, kLocal, false, false);
    EXPECT_FALSE(cloudSeen.contains(true));
    h.settle();
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("useCloud")), false);
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(h.providers.selected, kLocal);
}

TEST(SpeechProviderPreferences, TurningPrivacyModeOnFromTemporaryCloudMovesEverythingLocal)
{
    LogLines log;
    test::SettingsStoreHarness h;
    auto& s = h.make();
    s.useOnDevice = false;
    s.cloudDictationPostProcessingMode = QStringLiteral("quality");
    s.activateTemporaryCloudTranscriptionFallback();
    expectRoute(s, kGroq, true, true);
    h.settle();
    const auto mark = h.journal.calls.size();

    s.localPrivacyModeEnabled = true;
    expectRoute(s, kLocal, false, false);
    EXPECT_TRUE(s.useOnDevice());
    EXPECT_EQ(s.cloudDictationPostProcessingMode(), QStringLiteral("fast"));
    // The transcription manager ends with the cloud off and the device on.
    const QStringList pushes = callsSince(h.journal, mark, QStringLiteral("transcription."));
    ASSERT_GE(pushes.size(), 2);
    EXPECT_EQ(pushes.mid(pushes.size() - 2),
              (QStringList{QStringLiteral("transcription.useCloud=0"), QStringLiteral("transcription.useOnDevice=1")}));

    h.settle();
    const auto d = h.standard();
    EXPECT_EQ(d->boolValue(QStringLiteral("localPrivacyModeEnabled")), true);
    EXPECT_EQ(d->boolValue(QStringLiteral("temporaryCloudTranscriptionFallback")), false);
    EXPECT_EQ(d->boolValue(QStringLiteral("useCloud")), false);
    EXPECT_EQ(d->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(d->boolValue(QStringLiteral("useOnDevice")), true);
    EXPECT_EQ(d->stringValue(QStringLiteral("cloudDictationPostProcessingMode")), QStringLiteral("fast"));
    EXPECT_EQ(h.providers.selected, kLocal);

    // Turning it off keeps the local route.
    s.localPrivacyModeEnabled = false;
    expectRoute(s, kLocal, false, false);
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(QLatin1Char('\n')).toStdString();
}

TEST(SpeechProviderPreferences, PrivacyModeClearsAFallbackLoadedBesideTheLocalProvider)
{
    // Loading takes the fallback as stored, even beside the local provider; privacy mode must
    // still end with it off.
    test::SettingsStoreHarness h;
    h.standard()->setBool(QStringLiteral("temporaryCloudTranscriptionFallback"), true);
    auto& s = h.make();
    expectRoute(s, kLocal, false, true);
    s.localPrivacyModeEnabled = true;
    expectRoute(s, kLocal, false, false);
    h.settle();
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("temporaryCloudTranscriptionFallback")), false);
}

TEST(SpeechProviderPreferences, TheTemporaryCloudRouteIsEnteredAndLeftOnlyByItsOperations)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    s.activateTemporaryCloudTranscriptionFallback();
    s.activateTemporaryCloudTranscriptionFallback();
    expectRoute(s, kGroq, true, true);
    s.resolveTemporaryCloudTranscriptionFallbackToLocal();
    expectRoute(s, kLocal, false, false);

    // A cloud the user chose is not a fallback: resolving leaves it alone.
    s.useCloud = true;
    h.settle();
    const auto mark = h.journal.calls.size();
    s.resolveTemporaryCloudTranscriptionFallbackToLocal();
    h.settle();
    expectRoute(s, kGroq, true, false);
    EXPECT_EQ(h.journal.calls.size(), mark);

    // Any switch to the local provider ends a temporary route as well.
    s.activateTemporaryCloudTranscriptionFallback();
    s.selectedProvider = kLocal;
    expectRoute(s, kLocal, false, false);
    h.settle();
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("temporaryCloudTranscriptionFallback")), false);
}

TEST(SpeechProviderPreferences, TheFallbackIsRefusedInPrivacyMode)
{
    LogLines log;
    test::SettingsStoreHarness h;
    h.standard()->setBool(QStringLiteral("localPrivacyModeEnabled"), true);
    auto& s = h.make();
    s.activateTemporaryCloudTranscriptionFallback();
    expectRoute(s, kLocal, false, false);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("[SettingsStore] Ignoring temporary cloud fallback because Local privacy mode is enabled")));
    h.settle();
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("temporaryCloudTranscriptionFallback")));
}

TEST(SpeechProviderPreferences, TheLiveStreamingSwitchDrivesItsMirrorsAndTheLocalRecognizer)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    auto mark = h.journal.calls.size();

    s.enableLiveStreamingDictation = true;
    h.settle();
    EXPECT_EQ(callsSince(h.journal, mark, QStringLiteral("providers.")),
              (QStringList{QStringLiteral("providers.resetCircuit"),
                           QStringLiteral("providers.refreshStatus=sonvale-parakeet"),
                           QStringLiteral("providers.resetCircuit")}));
    for (const char* key : {"enableLiveStreamingDictation", "enableAdminSonvaleParakeet",
                            "enableAdminSonvaleStreamingPreview", "enableAdminPartialInjectionPreview",
                            "enableAdminChunkedLivePreview"})
        EXPECT_EQ(h.standard()->boolValue(QString::fromLatin1(key)), true) << key;

    mark = h.journal.calls.size();
    s.enableLiveStreamingDictation = false;
    EXPECT_FALSE(s.enableAdminSonvaleParakeet() || s.enableAdminSonvaleStreamingPreview()
                 || s.enableAdminPartialInjectionPreview() || s.enableAdminChunkedLivePreview());
    h.settle();
    EXPECT_EQ(callsSince(h.journal, mark, QStringLiteral("providers.")),
              QStringList{QStringLiteral("providers.refreshStatus=sonvale-parakeet")});
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("enableAdminChunkedLivePreview")), false);
}

TEST(SpeechProviderPreferences, EngineAndOnDeviceChangesAreSavedAndHandedOn)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    s.managedTranscriptionEngine = ManagedTranscriptionEngine::openai;
    s.useOnDevice = false;
    EXPECT_EQ(h.transcription.useOnDevice, false);
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("managedTranscriptionEngine")), QStringLiteral("openai"));
    EXPECT_EQ(h.standard()->boolValue(QStringLiteral("useOnDevice")), false);
}

TEST(LocalPrivacyPolicy, PrivacyModeKeepsSpeechOnTheDeviceAndCleanUpFast)
{
    using M = CloudDictationPostProcessingMode;
    for (auto provider : {kLocal, kGroq}) {
        EXPECT_EQ(LocalPrivacyPolicy::effectiveProvider(provider, false), provider);
        EXPECT_EQ(LocalPrivacyPolicy::effectiveProvider(provider, true), kLocal);
    }
    for (auto mode : {M::fast, M::balanced, M::quality}) {
        EXPECT_EQ(LocalPrivacyPolicy::effectivePostProcessingMode(mode, false), mode);
        EXPECT_EQ(LocalPrivacyPolicy::effectivePostProcessingMode(mode, true), M::fast);
    }
}
