/*
 * Starts the settings store over fake defaults and fake services, then checks what the migrations
 * store, log and pass on. The migrations run while the harness builds the store, so a test clears
 * their marks and seeds the defaults before calling make. The routing migration runs on a build
 * without the service push, while the profile and local model migrations need the push and are
 * guarded by a stored version number. Profile values change in the store first and reach the
 * defaults only after settle, so it matters whether a check stands before or after that call. The
 * helper launch packs drop, build and settle into one step for tests that need several starts over
 * the same defaults.
 */
#include "settings/SettingsMigrations.h"

#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>

using namespace ploxen;

namespace {

// This marker holds a truth value, while the two keys below hold integers. The tests read and
// remove them straight in the defaults, so the strings must match the keys the migrations use.
const QString kMarker = QStringLiteral("groqBrenvikRouting20260914");
const QString kProfileVersion = QStringLiteral("productionQualityProfileVersion");
const QString kModelVersion = QStringLiteral("localLLMModelMigrationVersion");

// The harness starts as a migrated install; these tests start from one that has never run them.
void forgetMigrations(test::SettingsStoreHarness& h)
{
    // Removes the keys instead of storing false or 0, because an absent value is a case of its own
    // in the tables below. It has to run before a test seeds a marker or version, or it would
    // delete that seed.
    for (const QString& key : {kMarker, kProfileVersion, kModelVersion})
        h.standard()->remove(key);
}

// Copies the defaults into a map, so comparing two snapshots with == catches a key that was added
// or lost as well as a changed value.
std::map<QString, QVariant> snapshot(UserDefaults& defaults)
{
    std::map<QString, QVariant> values;
    for (const QString& key : defaults.keys())
        values[key] = defaults.value(key);
    return values;
}

// Builds the store, lets its saves and tasks run, and drops it, as one launch of the application.
void launch(test::SettingsStoreHarness& h, bool synchronizeManagers = true)
{
    // The old store goes first, so that two stores never work on the same defaults. References to
    // it dangle from here on, so read h.store again after a launch.
    h.store.reset();
    h.make(synchronizeManagers);
    h.settle();
}

}  // namespace

TEST(SettingsMigrations, RoutingOfManagedUsersIsWrittenBeforeTheRoutingPreferencesAreRead)
{
    test::SettingsStoreHarness h;
    forgetMigrations(h);
    auto d = h.standard();
    d->setString(QStringLiteral("managedTranscriptionEngine"), QStringLiteral("openai"));
    d->setString(QStringLiteral("cloudTextPreset"), QStringLiteral("openai-gpt-5-mini"));
    d->setString(QStringLiteral("cloudTextProvider"), QStringLiteral("openai"));
    test::LogCapture log;
    // Building without the push is enough here, because routing does not depend on it. There is no
    // settle before the checks, so they also show that these values are written during the build
    // and do not wait for a save. Had the preferences been read before the migration, the store
    // would still answer openai while the defaults say groq.
    auto& s = h.make(/*synchronizeManagers*/ false);

    EXPECT_EQ(d->stringValue(QStringLiteral("managedTranscriptionEngine")), QStringLiteral("groq"));
    EXPECT_EQ(d->stringValue(QStringLiteral("cloudTextPreset")), QStringLiteral("groq-gpt-oss-120b"));
    EXPECT_EQ(d->stringValue(QStringLiteral("cloudTextProvider")), QStringLiteral("groq"));
    EXPECT_EQ(d->boolValue(kMarker), true);
    EXPECT_EQ(s.managedTranscriptionEngine(), ManagedTranscriptionEngine::groq);
    EXPECT_EQ(s.cloudTextPreset(), QStringLiteral("groq-gpt-oss-120b"));
    EXPECT_EQ(s.cloudTextProvider(), QStringLiteral("groq"));
    EXPECT_EQ(log.count({kMarker}), 0) << "the routing migration writes no log line";

    // Once marked, a later choice of the user is never overwritten again.
    d->setString(QStringLiteral("managedTranscriptionEngine"), QStringLiteral("openai"));
    launch(h, false);
    EXPECT_EQ(h.store->managedTranscriptionEngine(), ManagedTranscriptionEngine::openai);
}

TEST(SettingsMigrations, RoutingWaitsForTheFirstLaunchWithoutAnOwnKey)
{
    test::SettingsStoreHarness h;
    forgetMigrations(h);
    auto d = h.standard();
    d->setBool(QStringLiteral("useOwnApiKey"), true);
    d->setString(QStringLiteral("managedTranscriptionEngine"), QStringLiteral("openai"));
    // The second launch shows that skipping the migration records nothing: with the own key still
    // in use, the engine stays openai and the marker stays absent however often the store starts.
    launch(h);
    launch(h);
    EXPECT_EQ(d->stringValue(QStringLiteral("managedTranscriptionEngine")), QStringLiteral("openai"));
    EXPECT_FALSE(d->contains(kMarker)) << "the marker stays unset so the test repeats";

    h.store->useOwnApiKey = false;
    // Gives the changed switch time to reach the defaults before launch drops this store, since
    // the next one starts from what is stored there.
    h.settle();
    launch(h);
    EXPECT_EQ(d->stringValue(QStringLiteral("managedTranscriptionEngine")), QStringLiteral("groq"));
    EXPECT_EQ(d->boolValue(kMarker), true);
}

TEST(SettingsMigrations, RoutingGuardsReadMistypedValuesAsFalse)
{
    struct Case {
        const char* name;
        QVariant marker;     // invalid: absent
        QVariant ownKey;     // invalid: absent
        bool applies;
    };
    // Only a real truth value counts for either guard. The text "true" or the number 1 as marker
    // does not stop the migration, and the same values under useOwnApiKey do not count as an own
    // key, so routing still moves to groq.
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}, true},
        {"marker false", false, {}, true},
        {"marker true", true, {}, false},
        {"marker as text", QStringLiteral("true"), {}, true},
        {"marker as number", 1, {}, true},
        {"own key in use", {}, true, false},
        {"own key off", {}, false, true},
        {"own key as text", {}, QStringLiteral("true"), true},
        {"own key as number", {}, 1, true},
    };
    for (const auto& c : cases) {
        // A fresh harness for each row keeps the marker written by one case from deciding the
        // next.
        test::SettingsStoreHarness h;
        forgetMigrations(h);
        auto d = h.standard();
        d->setString(QStringLiteral("cloudTextProvider"), QStringLiteral("openai"));
        // An invalid QVariant means the key is not written at all, which keeps "absent" distinct
        // from a stored empty value.
        if (c.marker.isValid())
            d->setValue(kMarker, c.marker);
        if (c.ownKey.isValid())
            d->setValue(QStringLiteral("useOwnApiKey"), c.ownKey);
        h.make(false);
        EXPECT_EQ(d->stringValue(QStringLiteral("cloudTextProvider")),
                  c.applies ? QStringLiteral("groq") : QStringLiteral("openai"))
            << c.name;
        // A migration that runs replaces even a mistyped marker with a real true. One that is
        // skipped leaves it alone: with the own key in use both sides are invalid, so the marker
        // must still be absent.
        if (c.applies)
            EXPECT_EQ(d->boolValue(kMarker), true) << c.name;
        else
            EXPECT_EQ(d->value(kMarker), c.marker) << c.name << ": the marker is left as it was";
    }
}

TEST(SettingsMigrations, ProductionQualityProfileIsAppliedThroughTheSettersBeforeThePush)
{
    test::SettingsStoreHarness h;
    forgetMigrations(h);
    auto d = h.standard();
    // The eight seeds differ from what the profile sets, so a setting that the migration missed
    // would fail its check below.
    d->setBool(QStringLiteral("useOnDevice"), false);
    d->setString(QStringLiteral("selectedProvider"), QStringLiteral("groq-cloud"));
    d->setString(QStringLiteral("language"), QStringLiteral("de"));
    d->setBool(QStringLiteral("useLocalLLM"), false);
    d->setString(QStringLiteral("polishLevel"), QStringLiteral("heavy"));
    d->setBool(QStringLiteral("enforceMinimumPolishLevel"), true);
    d->setString(QStringLiteral("appProfile"), QStringLiteral("slack"));
    d->setString(QStringLiteral("outputMode"), QStringLiteral("rewrite"));
    test::LogCapture log;
    auto& s = h.make();

    EXPECT_TRUE(s.useOnDevice());
    EXPECT_EQ(s.selectedProvider(), STTProviderType::sonvaleParakeet);
    EXPECT_FALSE(s.useCloud()) << "the provider's change handling keeps the cloud switch in line";
    EXPECT_EQ(s.language(), QStringLiteral("auto"));
    EXPECT_TRUE(s.useLocalLLM());
    EXPECT_EQ(s.polishLevel(), PolishLevel::light);
    EXPECT_FALSE(s.enforceMinimumPolishLevel());
    EXPECT_EQ(s.appProfile(), AppProfile::none);
    EXPECT_EQ(s.outputMode(), OutputMode::autoFormat);
    EXPECT_EQ(d->integerValue(kProfileVersion), 2) << "the version is written at once";
    EXPECT_TRUE(s.isProductionQualityProfileActive());
    EXPECT_EQ(log.count({QStringLiteral("✅ [SettingsStore] Applied production quality profile v2")}), 1);

    // The values were handed on by their change handling, ahead of the push at the end.
    const QStringList& calls = h.journal.calls;
    const auto firstPush = calls.indexOf(QStringLiteral("hotkeys.setHotkey=fn"));
    // indexOf gives -1 for a call that was not recorded. Stopping here keeps the order checks from
    // comparing with a push that never happened.
    ASSERT_GE(firstPush, 0);
    EXPECT_LT(calls.indexOf(QStringLiteral("transcription.useOnDevice=1")), firstPush);
    // Needed beside the check above, since a missing call gives -1 and would pass as earlier than
    // the push.
    EXPECT_GE(calls.indexOf(QStringLiteral("transcription.useOnDevice=1")), 0);
    EXPECT_LT(calls.indexOf(QStringLiteral("transcription.language=auto")), firstPush);

    // They reach the defaults through the debounced save.
    EXPECT_EQ(d->stringValue(QStringLiteral("polishLevel")), QStringLiteral("heavy"));
    // Until this call the store answers light while the defaults still hold heavy. The version
    // does not wait for it and was already 2 right after the build.
    h.settle();
    EXPECT_EQ(d->boolValue(QStringLiteral("useOnDevice")), true);
    EXPECT_EQ(d->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(d->stringValue(QStringLiteral("language")), QStringLiteral("auto"));
    EXPECT_EQ(d->boolValue(QStringLiteral("useLocalLLM")), true);
    EXPECT_EQ(d->stringValue(QStringLiteral("polishLevel")), QStringLiteral("light"));
    EXPECT_EQ(d->boolValue(QStringLiteral("enforceMinimumPolishLevel")), false);
    EXPECT_EQ(d->stringValue(QStringLiteral("appProfile")), QStringLiteral("none"));
    EXPECT_EQ(d->stringValue(QStringLiteral("outputMode")), QStringLiteral("autoFormat"));

    // A later choice of the user survives the next launch.
    s.polishLevel = PolishLevel::heavy;
    // Stores the user's heavy before the next launch, which must find version 2 and leave the
    // level alone. Clearing the log then limits the count to that launch.
    h.settle();
    log.clear();
    launch(h);
    EXPECT_EQ(h.store->polishLevel(), PolishLevel::heavy);
    EXPECT_EQ(log.count({QStringLiteral("Applied production quality profile")}), 0);
}

TEST(SettingsMigrations, ProfileVersionGuardReadsMistypedValuesAsZero)
{
    struct Case {
        const char* name;
        QVariant stored;  // invalid: absent
        bool applies;
    };
    // The profile is applied when the stored version counts as less than 2. A whole double such as
    // 2.0 counts as 2 and blocks it, whereas 1.5, the text "2" and true do not.
    const std::vector<Case> cases = {
        {"absent", {}, true},
        {"0", 0, true},
        {"1: applied again", 1, true},
        {"negative", -4, true},
        {"2", 2, false},
        {"beyond", 9, false},
        {"2 as a whole double", 2.0, false},
        {"fractional", 1.5, true},
        {"as text", QStringLiteral("2"), true},
        {"as a truth value", true, true},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        forgetMigrations(h);
        auto d = h.standard();
        d->setString(QStringLiteral("polishLevel"), QStringLiteral("heavy"));
        if (c.stored.isValid())
            d->setValue(kProfileVersion, c.stored);

        // Without the service push the migration never runs; the query reads the stored value.
        auto& quiet = h.make(false);
        // The query follows the same rule as the guard, so a stored 9 counts as active and the
        // text "2" does not. The next check shows that neither the build nor the query changes the
        // stored version.
        EXPECT_EQ(quiet.isProductionQualityProfileActive(), !c.applies) << c.name;
        EXPECT_EQ(d->value(kProfileVersion), c.stored) << c.name;

        // The second store starts over the same defaults, now with the push, so the version left
        // untouched above decides whether polishLevel turns light.
        h.store.reset();
        auto& s = h.make();
        EXPECT_EQ(s.polishLevel(), c.applies ? PolishLevel::light : PolishLevel::heavy) << c.name;
        EXPECT_TRUE(s.isProductionQualityProfileActive()) << c.name;
        if (c.applies)
            EXPECT_EQ(d->value(kProfileVersion), QVariant(qint64(2))) << c.name;
        else
            EXPECT_EQ(d->value(kProfileVersion), c.stored) << c.name << ": a guard never moves back";
    }
}

TEST(SettingsMigrations, LocalModelMigrationRecordsTheResolutionOnce)
{
    // Taking the ids from the enum keeps the expected values in step with toString.
    const QString twoB = toString(LocalLLMModel::qwen3_5_2b_4bit);
    const QString smallB = toString(LocalLLMModel::qwen3_5_08b_4bit);
    struct Case {
        const char* name;
        QVariant storedModel;  // invalid: absent
        QVariant version;      // invalid: absent
        QString logged;        // empty: no migration
        QVariant modelAfter;
        bool needsReselection;
    };
    // The migration runs while the version counts as less than 7, so the text "7" does not hold it
    // back but 7.0 does. An absent or mistyped model resolves to the 2b id, and an unknown id is
    // kept and flagged. In the rows for 8 and 7.0 "small" still ends as the full id without a
    // migration line, so that rewrite does not hang on the version.
    const std::vector<Case> cases = {
        {"alias", QStringLiteral("small"), 6, QStringLiteral("resolved=") + displayName(LocalLLMModel::qwen3_5_08b_4bit) + QStringLiteral(" raw=") + smallB, smallB, false},
        {"absent model", {}, {}, QStringLiteral("resolved=") + displayName(LocalLLMModel::qwen3_5_2b_4bit) + QStringLiteral(" raw=") + twoB, twoB, false},
        {"model of the wrong type", 3, 0, QStringLiteral("raw=") + twoB, twoB, false},
        {"unknown id stays stored", QStringLiteral("mystery-7b"), 6, QStringLiteral("needs_reselection raw=mystery-7b"), QStringLiteral("mystery-7b"), true},
        {"version as text", QStringLiteral("small"), QStringLiteral("7"), QStringLiteral("raw=") + smallB, smallB, false},
        {"version 7", QStringLiteral("mystery-7b"), 7, QString(), QStringLiteral("mystery-7b"), true},
        {"version beyond", QStringLiteral("small"), 8, QString(), smallB, false},
        {"version 7 as a whole double", QStringLiteral("small"), 7.0, QString(), smallB, false},
    };
    for (const auto& c : cases) {
        test::SettingsStoreHarness h;
        forgetMigrations(h);
        auto d = h.standard();
        if (c.storedModel.isValid())
            d->setValue(QStringLiteral("localLLMModel"), c.storedModel);
        if (c.version.isValid())
            d->setValue(kModelVersion, c.version);
        test::LogCapture log;
        auto& s = h.make();
        h.settle();

        // Counts the lines without regard to their details first, so a second line with another
        // result would fail too.
        const int lines = log.count({QStringLiteral("✅ [SettingsStore] Applied local LLM model migration v7: ")});
        if (c.logged.isEmpty()) {
            EXPECT_EQ(lines, 0) << c.name;
            // A skipped migration leaves the version as seeded, so 8 is not lowered to 7.
            EXPECT_EQ(d->value(kModelVersion), c.version) << c.name;
        } else {
            EXPECT_EQ(lines, 1) << c.name;
            EXPECT_EQ(log.count({QStringLiteral("Applied local LLM model migration v7: "), c.logged}), 1) << c.name;
            EXPECT_EQ(d->value(kModelVersion), QVariant(qint64(7))) << c.name;
        }
        EXPECT_EQ(d->value(QStringLiteral("localLLMModel")), c.modelAfter) << c.name;
        // The flag depends on the stored id and not on the migration: mystery-7b needs a new
        // choice even at version 7, where nothing is migrated.
        EXPECT_EQ(s.localLLMSelectionRequiresReselection(), c.needsReselection) << c.name;
    }
}

TEST(SettingsMigrations, WithoutTheServicePushOnlyTheUnversionedMigrationsRun)
{
    test::SettingsStoreHarness h;
    forgetMigrations(h);
    auto d = h.standard();
    // Version 1 would let the profile run, as the version table shows. If it is still 1
    // afterwards, the missing push held the migration back and not its guard.
    d->setInteger(kProfileVersion, 1);
    d->setString(QStringLiteral("localLLMModel"), QStringLiteral("small"));
    d->setString(QStringLiteral("polishLevel"), QStringLiteral("heavy"));
    d->setString(QStringLiteral("selectedSTTProvider"), QStringLiteral("groq-cloud"));
    test::LogCapture log;
    auto& s = h.make(false);
    h.settle();

    EXPECT_EQ(d->boolValue(kMarker), true) << "routing";
    EXPECT_EQ(d->stringValue(QStringLiteral("selectedProvider")), QStringLiteral("groq-cloud")) << "provider write-back";
    EXPECT_EQ(d->boolValue(QStringLiteral("enableLiveStreamingDictation")), false) << "live switch written";
    EXPECT_EQ(d->integerValue(kProfileVersion), 1);
    EXPECT_FALSE(d->contains(kModelVersion));
    EXPECT_EQ(s.polishLevel(), PolishLevel::heavy);
    EXPECT_FALSE(s.isProductionQualityProfileActive());
    EXPECT_EQ(log.count({QStringLiteral("Applied")}), 0);
    // Checked after settle, so late calls to the services would show up too. On failure the
    // message lists what was called.
    EXPECT_TRUE(h.journal.calls.isEmpty()) << h.journal.calls.join(u',').toStdString();
}

TEST(SettingsMigrations, ASecondLaunchOverTheSameDefaultsChangesNothing)
{
    test::SettingsStoreHarness h;
    forgetMigrations(h);
    auto d = h.standard();
    // Something for every migration to do.
    d->setString(QStringLiteral("managedTranscriptionEngine"), QStringLiteral("openai"));
    d->setString(QStringLiteral("groqApiKey"), QStringLiteral("gsk_legacy_0123456789"));
    // The local provider, so the profile does not change it: in the application the provider
    // registry keeps the older key in step with a changed provider, which the fake does not.
    d->setString(QStringLiteral("selectedSTTProvider"), QStringLiteral(" Sonvale-Parakeet"));
    d->setString(QStringLiteral("localLLMModel"), QStringLiteral("klein"));
    d->setString(QStringLiteral("language"), QStringLiteral("fr"));

    test::LogCapture log;
    launch(h);
    // Taken after launch has settled, so the debounced values are included. An earlier snapshot
    // would make the second launch look as if it had changed them.
    const auto afterFirst = snapshot(*d);
    EXPECT_EQ(afterFirst.count(QStringLiteral("groqApiKey")), 0u);
    // The seed has a leading space and capitals, and the first launch stores the plain id in its
    // place.
    EXPECT_EQ(afterFirst.at(QStringLiteral("selectedSTTProvider")), QVariant(QStringLiteral("sonvale-parakeet")));
    EXPECT_EQ(log.count({QStringLiteral("Applied production quality profile v2")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("Applied local LLM model migration v7")}), 1);

    log.clear();
    launch(h);
    // Equal maps alone could hide a migration that ran again with the same result. The log counts
    // below rule that out for the migrations that write a line.
    EXPECT_EQ(snapshot(*d), afterFirst);
    EXPECT_EQ(log.count({QStringLiteral("Applied")}), 0);
    EXPECT_EQ(log.count({QStringLiteral("Removed legacy groqApiKey")}), 0);
}
