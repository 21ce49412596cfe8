/*
 * Drives a PillPreviewModel through posted notifications, a simulated workspace and virtual time,
 * and checks the level, badge, icon and partial text it exposes. The fixture owns those three
 * inputs and hands the model pointers to them, so a test posts an event or advances the clock and
 * then reads the model directly. Level tests cover the shaping of a reading, the hold after a
 * signal and the tick-driven decay. Recording tests and front-application tests share one rule:
 * the badge follows the workspace while idle and is frozen during a recording. What the model
 * picks up at construction depends on the workspace at that moment, so the order of setFrontmost
 * and makeModel matters.
 */
#include "ui/overlay/PillPreviewModel.h"

#include "records/AppNotifications.h"
#include "platform/InMemoryWorkspace.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

namespace Key = AppNotifications::Key;

// Counts a model's level changes.
struct LevelChangeCounter {
    explicit LevelChangeCounter(PillPreviewModel& model)
    {
        // The lambda holds this counter's address, so the counter has to stay where it is and
        // alive for as long as the model may still emit.
        QObject::connect(&model, &PillPreviewModel::audioLevelChanged, [this] { ++count; });
    }
    int count = 0;
};

QImage solidIcon(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

const RunningApplicationInfo safari{QStringLiteral("org.web.Safari"), QStringLiteral("Safari"), 11};
// The padding is deliberate: names that come from the workspace are expected trimmed ("Mail"),
// whereas a badge name in a recording notification is expected unchanged.
const RunningApplicationInfo mail{QStringLiteral("org.mail.Mail"), QStringLiteral("  Mail \n"), 12};
// The identifier differs from the configured own one in case alone, so recognising it needs a
// case-insensitive comparison.
const RunningApplicationInfo ownApp{QStringLiteral("ORG.Ploxen.Ploxen"), QStringLiteral("Ploxen"), 13};
// Without an identifier, the name is all that can mark this as our own application, again
// regardless of case.
const RunningApplicationInfo ownByName{QString(), QStringLiteral("PLOXEN"), 14};
const RunningApplicationInfo nameless{QStringLiteral("org.some.Tool"), QString(), 15};

class PillPreviewModelTest : public ::testing::Test {
protected:
    // Builds a model on the fixture's shared inputs. The sources hold raw pointers and a lambda
    // that captures the fixture, so the model must not outlive the test; a local unique_ptr in the
    // test body meets that.
    std::unique_ptr<PillPreviewModel> makeModel(bool previewTimeline = false)
    {
        PillPreviewModel::Sources sources;
        sources.notifications = &center;
        sources.scheduler = &time.scheduler();
        sources.workspace = &workspace;
        // An identifier missing from the hash yields a null QImage, which is how the tests get an
        // application without an icon.
        sources.applicationIcon = [this](const RunningApplicationInfo& app) { return icons.value(app.bundleIdentifier); };
        sources.usesPreviewTimeline = previewTimeline;
        sources.ownBundleIdentifier = QStringLiteral("org.ploxen.ploxen");
        return std::make_unique<PillPreviewModel>(std::move(sources));
    }

    void postLevel(const QVariant& level) { center.post(QStringLiteral("audioLevelUpdated"), nullptr, {{QString(Key::level), level}}); }
    // Wrapping the float in a QVariant selects the other overload; passing the bare float on would
    // call this one again without end.
    void postLevel(float level) { postLevel(QVariant::fromValue(level)); }
    void postRecording(const QVariantMap& info) { center.post(QStringLiteral("recordingStateChanged"), nullptr, info); }
    void postPartial(const QVariant& text) { center.post(QStringLiteral("transcriptionPartialResult"), nullptr, {{QString(Key::text), text}}); }
    // Steps the clock in the model's own tick length, so tests can count decay steps without
    // knowing how long a tick lasts.
    void advanceTicks(int ticks) { time.advance(secondsToDuration(ticks * PillPreviewModel::tickInterval)); }

    test::VirtualTime time;
    NotificationCenter center;
    InMemoryWorkspace workspace;
    QHash<QString, QImage> icons{{safari.bundleIdentifier, solidIcon(Qt::blue)}, {mail.bundleIdentifier, solidIcon(Qt::red)}};
};

// --- level ------------------------------------------------------------------------------------

TEST_F(PillPreviewModelTest, LevelAttacksAtOnceAndReleasesThroughTheBlend)
{
    auto model = makeModel();
    postLevel(0.05f);
    // A rise is taken in full with no smoothing. The reading 0.05 counts as 0.8 before the power
    // is applied, which is a gain of 16.
    EXPECT_NEAR(model->audioLevel(), std::pow(0.8, 0.76), 1e-6);  // about 0.844
    postLevel(0.0f);
    EXPECT_NEAR(model->audioLevel(), 0.7 * std::pow(0.8, 0.76), 1e-6);  // about 0.591
    // A negative reading acts as silence: a second release step multiplies by 0.7 again, and 0.7 *
    // 0.7 gives the 0.49, or about 0.414.
    postLevel(-3.0f);
    EXPECT_NEAR(model->audioLevel(), 0.49 * std::pow(0.8, 0.76), 1e-6);
    postLevel(1.0f);
    EXPECT_DOUBLE_EQ(model->audioLevel(), 1.0);
    // A broken meter reading is dropped instead of poisoning the smoothed level.
    postLevel(std::nanf(""));
    EXPECT_DOUBLE_EQ(model->audioLevel(), 1.0);
    // Called directly, the blend treats NaN as silence, so 1.0 falls to 0.7. The notification path
    // above differs: there the level stays at 1.0.
    EXPECT_EQ(PillPreviewModel::levelAfterSignal(1.0, std::nan("")), 0.7);
}

TEST_F(PillPreviewModelTest, LevelNotificationsWithoutANumberAreDropped)
{
    auto model = makeModel();
    LevelChangeCounter changes(*model);
    // A QVariant could convert this string to 0.5, so the test pins that the type is checked and
    // not merely whether a conversion works.
    postLevel(QVariant(QStringLiteral("0.5")));
    center.post(QStringLiteral("audioLevelUpdated"));
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(model->audioLevel(), 0);
}

// One reading near the signal threshold, and whether it should postpone the decay that the next
// tick would otherwise bring.
struct SignalCase {
    float level;
    bool holdsOffDecay;
};

class PillPreviewSignalThreshold : public PillPreviewModelTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(PillPreviewSignalThreshold, OnlyAShapedLevelAboveTheThresholdCountsAsSignal)
{
    auto model = makeModel();
    postLevel(GetParam().level);
    const double afterSignal = model->audioLevel();
    // The level must be well above zero, or a decay step could be too small to be applied and the
    // comparison below would prove nothing.
    ASSERT_GT(afterSignal, 0.01);
    advanceTicks(1);
    // Exact equality is meant: a held level is not recomputed, while a decayed one differs
    // clearly. For 0.0002 the step goes from about 0.0127 to 0.0052.
    EXPECT_EQ(model->audioLevel() == afterSignal, GetParam().holdsOffDecay) << model->audioLevel();
}

// The two readings bracket the threshold. With the gain of 16 and the power 0.76 they shape to
// about 0.0173 and 0.0127, so the limit lies between those two values.
INSTANTIATE_TEST_SUITE_P(Levels, PillPreviewSignalThreshold,
                         ::testing::Values(SignalCase{0.0003f, true}, SignalCase{0.0002f, false}));

TEST_F(PillPreviewModelTest, SilenceHoldsForOneTenthOfASecondThenDecaysToExactlyZero)
{
    auto model = makeModel();
    postLevel(0.05f);
    const double start = model->audioLevel();
    time.advance(secondsToDuration(0.10));
    EXPECT_EQ(model->audioLevel(), start);

    // The first tick past 0.11 s decays by 12 % plus 0.006.
    time.advance(secondsToDuration(0.03));
    // From 0.844 this gives about 0.737. The value fits exactly one decay step, so the clock stops
    // at 0.13 s, before a second one could lower it further.
    EXPECT_NEAR(model->audioLevel(), 0.88 * start - 0.006, 1e-9);

    LevelChangeCounter changes(*model);
    // The fixed 0.006 is what lets the level reach zero, since a pure 12 % cut would only approach
    // it. From 0.737 that takes about 22 steps, so 200 leaves ample room.
    advanceTicks(200);
    EXPECT_EQ(model->audioLevel(), 0.0);
    const auto settledAfter = changes.count;
    advanceTicks(48);
    // Once settled at zero, further ticks must not announce a change, or views would keep updating
    // for nothing.
    EXPECT_EQ(changes.count, settledAfter);
}

TEST_F(PillPreviewModelTest, DecayIgnoresStepsOfAThousandthOrLess)
{
    auto model = makeModel();
    postLevel(0.000001f);  // shaped to about 0.0002: no signal, and a smaller step than 0.001
    const double level = model->audioLevel();
    ASSERT_GT(level, 0.0);
    ASSERT_LT(level, 0.001);
    LevelChangeCounter changes(*model);
    advanceTicks(24);
    // The small remainder stays as it is: a full step would take it to zero, but that is a move of
    // only about 0.0002.
    EXPECT_EQ(model->audioLevel(), level);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(PillPreviewModelTest, DesignPreviewPlaysASyntheticLevelThatNeverDecays)
{
    auto model = makeModel(true);
    double low = 1, high = 0;
    // No reading is posted here, so any movement comes from the timeline itself.
    for (int i = 0; i < 24 * 20; ++i) {
        advanceTicks(1);
        low = std::min(low, model->audioLevel());
        high = std::max(high, model->audioLevel());
    }
    EXPECT_GE(low, 0.2);
    EXPECT_LE(high, 0.86);
    EXPECT_GT(high - low, 0.3);  // it moves
    // The timeline function is also sampled directly, negative times included, at a step unrelated
    // to the tick so that peaks between ticks are covered too.
    for (double t = -50; t < 50; t += 0.013) {
        const double level = PillPreviewModel::previewTimelineLevel(t);
        ASSERT_GE(level, 0.2);
        ASSERT_LE(level, 0.86);
    }
}

// --- recording state and partial text --------------------------------------------------------

TEST_F(PillPreviewModelTest, StartWithABadgeTakesTheNameUnchangedAndItsIcon)
{
    auto model = makeModel();
    const QImage icon = solidIcon(Qt::green);
    postRecording({{QString(Key::isRecording), true}, {QString(Key::badgeAppName), QStringLiteral(" Notes ")},
                   {QString(Key::badgeAppIcon), icon}});
    EXPECT_TRUE(model->isRecording());
    EXPECT_EQ(model->appDisplayName(), QStringLiteral(" Notes "));
    // The double space is correct: one belongs to the phrase, the other is the leading space of
    // the unchanged name.
    EXPECT_EQ(model->modeBadgeText(), QStringLiteral("Dictating in  Notes "));
    EXPECT_EQ(model->appIcon(), icon);
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(model->appIconSource().startsWith(prefix));
    // The view's copy is stretched and has rounded corners.
    const QImage shown = QImage::fromData(QByteArray::fromBase64(model->appIconSource().mid(prefix.size()).toLatin1()), "PNG");
    ASSERT_EQ(shown.size(), QSize(30, 30));
    // The source icon is opaque green throughout, so a transparent corner can only come from the
    // rounding, and the centre pixel checked next shows the colour survived.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(Qt::green));
}

TEST_F(PillPreviewModelTest, UnreadableStatesEndTheRecordingAndClearTheText)
{
    // Three ways to be unreadable: nothing at all, a badge without the recording flag, and a flag
    // that is a string instead of a bool. None of them may be taken for a running recording.
    const QList<QVariantMap> unreadable{
        {},
        {{QString(Key::badgeAppName), QStringLiteral("Safari")}},
        {{QString(Key::isRecording), QStringLiteral("true")}},
    };
    for (const QVariantMap& info : unreadable) {
        auto model = makeModel();
        // The start has to come before the partial text, because text that arrives while idle is
        // dropped and there would be nothing to clear.
        postRecording({{QString(Key::isRecording), true}});
        postPartial(QStringLiteral("hello"));
        ASSERT_EQ(model->partialText(), QStringLiteral("hello"));
        postRecording(info);
        EXPECT_FALSE(model->isRecording()) << info.keys().join(',').toStdString();
        EXPECT_EQ(model->partialText(), QString());
    }
}

TEST_F(PillPreviewModelTest, PartialTextLivesOnlyWhileRecording)
{
    auto model = makeModel();
    postPartial(QStringLiteral("ignored"));
    EXPECT_EQ(model->partialText(), QString());

    postRecording({{QString(Key::isRecording), true}});
    postPartial(QStringLiteral("  first words \n"));
    EXPECT_EQ(model->partialText(), QStringLiteral("first words"));
    postPartial(42);  // not text: dropped
    EXPECT_EQ(model->partialText(), QStringLiteral("first words"));
    // Blank text is still text, so it replaces the earlier words with an empty string, unlike the
    // number above, which leaves them alone.
    postPartial(QStringLiteral(" \t"));
    EXPECT_EQ(model->partialText(), QString());

    postPartial(QStringLiteral("more"));
    postRecording({{QString(Key::isRecording), true}});  // a new start clears it too
    EXPECT_EQ(model->partialText(), QString());
    postPartial(QStringLiteral("more"));
    postRecording({{QString(Key::isRecording), false}});
    EXPECT_EQ(model->partialText(), QString());
    postPartial(QStringLiteral("late"));
    EXPECT_EQ(model->partialText(), QString());
}

TEST_F(PillPreviewModelTest, BlankBadgeAtAStartRefreshesFromTheFrontmostOnlyWhenNewlyRecording)
{
    auto model = makeModel();
    workspace.setFrontmost(safari);
    // A badge name of spaces counts as no name, so the new recording asks the workspace, where
    // Safari became frontmost after the model was built.
    postRecording({{QString(Key::isRecording), true}, {QString(Key::badgeAppName), QStringLiteral("   ")}});
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Safari"));
    EXPECT_EQ(model->appIcon(), icons.value(safari.bundleIdentifier));

    workspace.setFrontmost(mail);
    // The model is already recording, so this repeated start must not look at the workspace again,
    // although Mail is now in front.
    postRecording({{QString(Key::isRecording), true}});
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Safari"));
}

TEST_F(PillPreviewModelTest, AStartNamingAnAppWithoutIconForgetsTheRememberedIcon)
{
    workspace.setFrontmost(safari);
    auto model = makeModel();
    ASSERT_FALSE(model->appIcon().isNull());
    postRecording({{QString(Key::isRecording), true}, {QString(Key::badgeAppName), QStringLiteral("Terminal")},
                   {QString(Key::badgeAppIcon), QStringLiteral("not an image")}});
    EXPECT_TRUE(model->appIcon().isNull());
    postRecording({{QString(Key::isRecording), false}});

    // Our own application brings back the last external one. That is now Terminal with no icon;
    // Safari's icon showing up here would mean name and icon were remembered separately.
    workspace.userActivates(ownApp);
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Terminal"));
    EXPECT_TRUE(model->appIcon().isNull());
}

// --- front application -----------------------------------------------------------------------

TEST_F(PillPreviewModelTest, StartsWithTheFrontmostOtherApplicationOrDictation)
{
    workspace.setFrontmost(mail);
    EXPECT_EQ(makeModel()->appDisplayName(), QStringLiteral("Mail"));
    // A new model with only our own application in front has no external one to fall back on,
    // hence the neutral name and no icon.
    workspace.setFrontmost(ownApp);
    auto model = makeModel();
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Dictation"));
    EXPECT_EQ(model->modeBadgeText(), QStringLiteral("Dictating in Dictation"));
    EXPECT_TRUE(model->appIcon().isNull());
}

TEST_F(PillPreviewModelTest, ActivationOfOtherApplicationsRenamesTheBadgeOnlyWhileIdle)
{
    auto model = makeModel();
    workspace.userActivates(safari);
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Safari"));

    postRecording({{QString(Key::isRecording), true}});
    workspace.userActivates(mail);
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Safari"));

    postRecording({{QString(Key::isRecording), false}});
    // Mail is activated afresh, since the activation during the recording had no effect on the
    // badge.
    workspace.userActivates(mail);
    EXPECT_EQ(model->appDisplayName(), QStringLiteral("Mail"));
    EXPECT_EQ(model->appIcon(), icons.value(mail.bundleIdentifier));
}

struct FrontCase {
    const char* label;
    RunningApplicationInfo activated;
    QString name;
    // False means no icon at all is expected, not a different one.
    bool keepsSafariIcon;
};

class PillPreviewFrontApplication : public PillPreviewModelTest, public ::testing::WithParamInterface<FrontCase> {};

TEST_P(PillPreviewFrontApplication, OwnApplicationKeepsTheLastExternalOne)
{
    auto model = makeModel();
    // Safari has to be activated first so that there is an external application to remember; the
    // frontmost application and the activation event then agree on the candidate.
    workspace.userActivates(safari);
    workspace.setFrontmost(GetParam().activated);
    workspace.userActivates(GetParam().activated);
    EXPECT_EQ(model->appDisplayName(), GetParam().name);
    EXPECT_EQ(model->appIcon().isNull(), !GetParam().keepsSafariIcon);
    if (GetParam().keepsSafariIcon) {
        EXPECT_EQ(model->appIcon(), icons.value(safari.bundleIdentifier));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, PillPreviewFrontApplication,
    ::testing::Values(FrontCase{"own id in other case", ownApp, QStringLiteral("Safari"), true},
                      FrontCase{"own name without id", ownByName, QStringLiteral("Safari"), true},
                      // Another application without a name keeps the name and shows no icon.
                      FrontCase{"other without name", nameless, QStringLiteral("Safari"), false},
                      FrontCase{"neither id nor name", RunningApplicationInfo{}, QStringLiteral("Safari"), false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in the names of parameterized
        // tests, so the spaces in the labels have to go.
        QString label = QString::fromLatin1(info.param.label);
        return label.replace(' ', '_').toStdString();
    });

TEST_F(PillPreviewModelTest, WithoutOwnIdEveryApplicationWithAnIdIsAnotherOne)
{
    PillPreviewModel::Sources sources;
    sources.notifications = &center;
    sources.scheduler = &time.scheduler();
    sources.workspace = &workspace;
    // This application would be recognised as ours by the fixture's models. With no own identifier
    // configured it counts as external, even though its name is Ploxen, because it has an
    // identifier.
    workspace.setFrontmost(ownApp);
    PillPreviewModel model(std::move(sources));
    EXPECT_EQ(model.appDisplayName(), QStringLiteral("Ploxen"));
}

// --- lifetime --------------------------------------------------------------------------------

TEST_F(PillPreviewModelTest, AReleasedModelLeavesNoObserverOrTimerBehind)
{
    auto model = makeModel();
    // Confirms that the model did subscribe; otherwise the zero counts after the release would
    // hold trivially.
    ASSERT_EQ(center.observerCount(QStringLiteral("audioLevelUpdated")), 1);
    model.reset();
    EXPECT_EQ(center.observerCount(QStringLiteral("audioLevelUpdated")), 0);
    EXPECT_EQ(center.observerCount(QStringLiteral("recordingStateChanged")), 0);
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
    // Each kind of input is exercised once more after the release, so a leftover handler or tick
    // would run here and not go unnoticed.
    workspace.userActivates(safari);  // no handler left to reach a dead model
    postLevel(0.5f);
    advanceTicks(3);
}

}  // namespace
}  // namespace ploxen
