/*
 * Drives the settings save engine on virtual time against an in-memory defaults domain, so delays
 * of half a second are checked to the millisecond without real waiting. Debounced changes collect
 * in the engine and reach the defaults only once 500 ms pass without another change; a forced save
 * writes them at once. Each fixture test queues changes, advances the clock and then reads the
 * defaults. The last test needs no engine, as it calls a static conversion.
 */
#include "settings/SettingsSaveEngine.h"

#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Members are built in this order because the engine needs the defaults and the queue; they are
// destroyed in reverse, so the engine goes while both still exist.
struct SaveEngineFixture : ::testing::Test {
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("com.ploxen.settings.save"));
    InMemoryDefaultsDomain domain;
    std::shared_ptr<UserDefaults> defaults = domain.standard();
    std::unique_ptr<SettingsSaveEngine> engine = std::make_unique<SettingsSaveEngine>(defaults, queue);
};

}  // namespace

TEST_F(SaveEngineFixture, TwoChangesOfOneKeyWithinTheDelayWriteOnceWithTheSecondValue)
{
    engine->debouncedSave(QStringLiteral("language"), QStringLiteral("en"));
    time.advance(200ms);
    engine->debouncedSave(QStringLiteral("language"), QStringLiteral("de"));
    // The second change at 200 ms restarts the delay, so the write is due at 700 ms; this stops at
    // 699 ms.
    time.advance(499ms);
    EXPECT_FALSE(defaults->contains(QStringLiteral("language")));
    time.advance(1ms);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("language")), QStringLiteral("de"));
}

TEST_F(SaveEngineFixture, ABurstOfKeysIsWrittenTogetherHalfASecondAfterTheLastChange)
{
    engine->debouncedSave(QStringLiteral("autoInject"), true);
    time.advance(400ms);
    engine->debouncedSave(QStringLiteral("polishLevel"), QStringLiteral("light"));
    time.advance(499ms);
    EXPECT_FALSE(defaults->contains(QStringLiteral("autoInject")));
    time.advance(1ms);
    EXPECT_EQ(defaults->boolValue(QStringLiteral("autoInject")), true);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("polishLevel")), QStringLiteral("light"));
}

TEST_F(SaveEngineFixture, ChangesEveryThreeTenthsOfASecondWaitForTheQuietPeriod)
{
    for (int i = 0; i < 10; ++i) {
        engine->debouncedSave(QStringLiteral("idlePillAutoHideMinutes"), i);
        time.advance(300ms);
        EXPECT_FALSE(defaults->contains(QStringLiteral("idlePillAutoHideMinutes"))) << "change " << i;
    }
    // The last change came at 2700 ms and the loop ended at 3000 ms, so these 200 ms complete its
    // 500 ms of quiet.
    time.advance(200ms);
    EXPECT_EQ(defaults->integerValue(QStringLiteral("idlePillAutoHideMinutes")), 9);
}

TEST_F(SaveEngineFixture, ForceSaveWritesPendingValuesAndTheCancelledFlushNeverWritesAgain)
{
    engine->debouncedSave(QStringLiteral("language"), QStringLiteral("fr"));
    time.advance(200ms);
    bool finalWriteRan = false;
    engine->forceSave([&] { finalWriteRan = true; });
    EXPECT_TRUE(finalWriteRan);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("language")), QStringLiteral("fr"));
    // A later direct change must not be overwritten by the old debounced flush.
    defaults->setString(QStringLiteral("language"), QStringLiteral("it"));
    // Runs well past 500 ms, when the flush of the first change would have fallen due.
    time.advance(1s);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("language")), QStringLiteral("it"));
}

TEST_F(SaveEngineFixture, ADestroyedEngineWritesNothingButSuiteWritesStillComplete)
{
    auto suite = domain.suite(QStringLiteral("com.tuskel.account.v1.0e4b"));
    engine->debouncedSave(QStringLiteral("language"), QStringLiteral("es"));
    engine->saveToSuite(suite, QStringLiteral("customNoteCategories"), QStringList{QStringLiteral("Work")});
    // The engine goes before any time passes, so the debounced value is lost while the suite write
    // already handed over still lands.
    engine.reset();
    time.advance(1s);
    EXPECT_FALSE(defaults->contains(QStringLiteral("language")));
    EXPECT_EQ(suite->stringListValue(QStringLiteral("customNoteCategories")), QStringList{QStringLiteral("Work")});
}

TEST(SettingsSaveEngine, PropertyListValuesAreTheOnlyOnesStored)
{
    struct Case {
        const char* name;
        QVariant value;
        bool stored;
    };
    const Case cases[] = {
        {"bool", QVariant(true), true},
        {"int", QVariant(3), true},
        {"int64", QVariant(qint64(1) << 40), true},
        {"float", QVariant(0.5f), true},
        {"double", QVariant(0.65), true},
        {"string", QVariant(QStringLiteral("x")), true},
        {"string list", QVariant(QStringList{QStringLiteral("a")}), true},
        {"NaN", QVariant(std::nan("")), false},
        {"infinity", QVariant(HUGE_VAL), false},
        {"byte array", QVariant(QByteArray("x")), false},
        {"invalid", QVariant(), false},
    };
    // An invalid QVariant is how the conversion reports a refused value; non-finite numbers are
    // refused although their type, double, is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsSaveEngine::propertyListValue(c.value).isValid(), c.stored) << c.name;
}
