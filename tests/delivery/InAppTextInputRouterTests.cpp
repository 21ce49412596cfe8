/*
 * Follows which of the application's own text inputs has the focus, and checks that text sent to
 * it counts as delivered only when it is accepted. Focus reports arrive as notifications on a
 * shared center; the router turns them into its active target, a copy of that target for the
 * application and a passive focus state. An injection goes out over the same center, and an input
 * answers with a receipt carrying the injection's id. The test inputs answer from inside their
 * notification handler, and the tests run no event loop.
 */
#include "delivery/InAppTextInputRouter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Target = InAppTextInputRouter::Target;

class InAppTextInputRouterTest : public ::testing::Test {
protected:
    InAppTextInputRouterTest()
    {
        InAppTextInputRouter::Services services;
        services.notifications = &center;
        // The callbacks read the fixture's fields when called, so a test can change a field after
        // the router exists.
        services.isApplicationActive = [this] { return applicationActive; };
        services.isExternalInputFieldFocused = [this] { return externalFieldFocused; };
        services.setPassiveInputFocusActive = [this](bool active, const QString& reason) {
            passiveStates.emplace_back(active, reason);
        };
        services.activeTargetChanged = [this](std::optional<Target> target) { mirrored.push_back(target); };
        router = std::make_unique<InAppTextInputRouter>(std::move(services));
    }

    // The composer has a notification of its own and needs no target in it; the one posted by
    // inputFocus has to name its input.
    void composerFocus(const QVariantMap& info) { center.post(QString(AppNotifications::assistantChatInputFocusChanged), nullptr, info); }
    void inputFocus(const QVariantMap& info) { center.post(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr, info); }
    static QVariantMap focus(bool focused, const QString& target)
    {
        return {{QStringLiteral("focused"), focused}, {QStringLiteral("target"), target}};
    }

    // An input that answers every injection addressed to it (or to nobody) as told.
    NotificationCenter::Token answerInjections(Target input, bool accepted, std::vector<AppNotifications::PloxenTextInputInjection>* seen)
    {
        // The caller must keep the returned token: releasing it ends the observation, which one
        // test uses to make an input fall silent.
        return center.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr,
                                  [this, input, accepted, seen](const Notification& n) {
                                      const auto injection = AppNotifications::PloxenTextInputInjection::fromUserInfo(n.userInfo);
                                      // Another input's injection is left unanswered, and so is
                                      // one without an id, since the receipt has to repeat it.
                                      if (!injection || injection->target != input || !injection->injectionId)
                                          return;
                                      seen->push_back(*injection);
                                      center.post(QString(AppNotifications::ploxenTextInputInjectHandled), nullptr,
                                                  AppNotifications::PloxenTextInputInjectionReceipt{*injection->injectionId, accepted}
                                                      .userInfo());
                                  });
    }

    NotificationCenter center;
    bool applicationActive = true;
    bool externalFieldFocused = false;
    std::vector<std::pair<bool, QString>> passiveStates;
    // The application's copy of the active input, as the router keeps it in step.
    std::vector<std::optional<Target>> mirrored;
    // Declared last so that it is destroyed first, while the center and the fields its callbacks
    // use still exist.
    std::unique_ptr<InAppTextInputRouter> router;
};

TEST_F(InAppTextInputRouterTest, FocusReportsSetAndClearOnlyTheirOwnInput)
{
    inputFocus(focus(true, QStringLiteral("noteEditor")));
    EXPECT_EQ(router->activeTarget(), Target::noteEditor);
    composerFocus({{QStringLiteral("focused"), false}});  // the other input's blur
    EXPECT_EQ(router->activeTarget(), Target::noteEditor);
    composerFocus({{QStringLiteral("focused"), true}});
    EXPECT_EQ(router->activeTarget(), Target::assistantComposer);
    // The note editor's blur arrives after the composer took the focus; clearing the target here
    // would lose the new one.
    inputFocus(focus(false, QStringLiteral("noteEditor")));
    EXPECT_EQ(router->activeTarget(), Target::assistantComposer);
    composerFocus({{QStringLiteral("focused"), QStringLiteral("true")}});  // not a Boolean: a blur
    EXPECT_EQ(router->activeTarget(), std::nullopt);

    // The flag tells the state after the report and the text tells its cause: the second entry is
    // true although it is a blur, since the note editor still has the focus.
    const std::vector<std::pair<bool, QString>> expected{{true, QStringLiteral("ploxenInputFocused:noteEditor")},
                                                          {true, QStringLiteral("assistantComposerBlurred")},
                                                          {true, QStringLiteral("assistantComposerFocused")},
                                                          {true, QStringLiteral("ploxenInputBlurred:noteEditor")},
                                                          {false, QStringLiteral("assistantComposerBlurred")}};
    EXPECT_EQ(passiveStates, expected);
    const std::vector<std::optional<Target>> copies{Target::noteEditor, Target::assistantComposer, std::nullopt};
    EXPECT_EQ(mirrored, copies) << "blurs of the other input leave the copy alone";
}

TEST_F(InAppTextInputRouterTest, AReportNamingNoKnownInputChangesNothing)
{
    inputFocus(focus(true, QStringLiteral("noteEditor")));
    // Drops the entry of the focus report above, so that any later entry must come from the three
    // bad reports.
    passiveStates.clear();
    // An unknown name, no name, and a number for a name. All three are blurs, because a blur
    // wrongly applied to the active input would show as a lost target.
    inputFocus(focus(false, QStringLiteral("terminal")));
    inputFocus({{QStringLiteral("focused"), false}});
    inputFocus({{QStringLiteral("focused"), false}, {QStringLiteral("target"), 3}});
    EXPECT_EQ(router->activeTarget(), Target::noteEditor);
    EXPECT_TRUE(passiveStates.empty());
}

TEST_F(InAppTextInputRouterTest, OutputGoesInsideOnlyWhileTheApplicationIsActive)
{
    inputFocus(focus(true, QStringLiteral("noteEditor")));
    EXPECT_TRUE(router->shouldInjectIntoActivePloxenInput());
    // Being inactive suspends the target and does not clear it: at the end output goes inside
    // again without a new focus report.
    applicationActive = false;
    EXPECT_FALSE(router->shouldInjectIntoActivePloxenInput());
    // The passive indicator also shows for a focused field of another application.
    externalFieldFocused = true;
    router->syncPassiveInputFocusState(QStringLiteral("check"));
    EXPECT_EQ(passiveStates.back(), std::make_pair(true, QStringLiteral("check")));
    applicationActive = true;
    EXPECT_TRUE(router->shouldInjectIntoActivePloxenInput());
}

TEST_F(InAppTextInputRouterTest, OnlyTheInputsOwnAcceptanceCountsAsDelivered)
{
    std::vector<AppNotifications::PloxenTextInputInjection> seenByEditor, seenByComposer;
    auto editor = answerInjections(Target::noteEditor, true, &seenByEditor);
    // The composer does answer, but with a refusal, so a receipt alone must not count as delivery.
    auto composer = answerInjections(Target::assistantComposer, false, &seenByComposer);

    EXPECT_TRUE(router->postPloxenTextInjection(QStringLiteral("hello"), Target::noteEditor, PloxenTextInjectionMode::append,
                                                QStringLiteral("hel")));
    ASSERT_EQ(seenByEditor.size(), 1u);
    EXPECT_EQ(seenByEditor[0].text, QStringLiteral("hello"));
    EXPECT_EQ(seenByEditor[0].previousPreviewText, QStringLiteral("hel"));

    // The composer refuses; a target nobody listens for gets no answer at all.
    EXPECT_FALSE(router->postPloxenTextInjection(QStringLiteral("hello"), Target::assistantComposer,
                                                 PloxenTextInjectionMode::append, std::nullopt));
    EXPECT_EQ(seenByComposer.size(), 1u);
    // From here nobody listens for the note editor, and the missing receipt has to give false.
    editor.reset();
    EXPECT_FALSE(router->postPloxenTextInjection(QStringLiteral("hello"), Target::noteEditor, PloxenTextInjectionMode::append,
                                                 std::nullopt));
}

TEST_F(InAppTextInputRouterTest, AnAnswerToAnotherInjectionIsNotThisOnesAcceptance)
{
    // Accepts every injection, but under a new random id, so the id is the only thing that does
    // not fit. The token is held to the end of the test to keep the answers coming.
    auto stale = center.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr, [this](const Notification&) {
        center.post(QString(AppNotifications::ploxenTextInputInjectHandled), nullptr,
                    AppNotifications::PloxenTextInputInjectionReceipt{QUuid::createUuid(), true}.userInfo());
    });
    EXPECT_FALSE(router->postPloxenTextInjection(QStringLiteral("hello"), Target::noteEditor, PloxenTextInjectionMode::append,
                                                 std::nullopt));
}

}  // namespace
}  // namespace ploxen
