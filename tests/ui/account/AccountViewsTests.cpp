// The account views offscreen over their real models: the sign-in window typed into and clicked
// against the loopback backend, and the feedback form from its stars to what became of the
// feedback.

#include "support/AccountHarness.h"
#include "support/RealComponents.h"

#include "account/FeedbackManager.h"
#include "platform/SecretStore.h"
#include "platform/SerialQueue.h"
#include "ui/account/AccountPopoverModel.h"
#include "ui/account/AccountViews.h"
#include "support/DesktopScreen.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/Theme.h"
#include "ui/account/FeedbackFormModel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ploxen {
namespace {

// By object name, through the item tree too: a Repeater's delegates are not QObject children.
QObject* findAccountViewItem(QObject* root, const QString& name)
{
    // The cheap path: findChild already recurses through QObject ownership, so the walk below runs
    // only for what it misses. Neither search tests `root` itself, so asking a view for its own
    // object name gives null.
    if (QObject* found = root->findChild<QObject*>(name))
        return found;
    QQuickItem* item = qobject_cast<QQuickItem*>(root);
    // A window is no QQuickItem, so the cast above leaves null for it; its item tree starts at
    // contentItem.
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        item = window->contentItem();
    if (!item)
        return nullptr;
    // Depth first, and each child's own name is compared before going below it, because the
    // recursive call looks only under its argument. The first match wins, so two items sharing a
    // name cannot be told apart here.
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QObject* found = findAccountViewItem(child, name))
            return found;
    }
    return nullptr;
}

// The lookup the tests use. A missing name fails the test with that name but execution goes on
// with null, since a gtest ASSERT cannot be used in a function that returns a value. A caller that
// dereferences the result therefore depends on the name being there.
QObject* accountViewChild(QObject* root, const char* name)
{
    QObject* found = findAccountViewItem(root, QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// A missing item counts as not shown, yet it still records a failure through accountViewChild, so
// EXPECT_FALSE on a mistyped name cannot pass quietly. For a Qt Quick item `visible` reads as the
// effective value: it is false as well when only a parent is hidden.
bool accountViewShows(QObject* root, const char* name)
{
    // Inside a waitUntil predicate this lookup runs on every poll, so the item has to exist from
    // the start, hidden or not; one that appears later would already have failed the test.
    QObject* item = accountViewChild(root, name);
    return item && item->property("visible").toBool();
}

// Types `text` into the window's focused item, one key at a time, as a keyboard would.
void typeIntoAccountWindow(QQuickWindow* window, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and only the text carries the character. That is enough for a text
        // field, but a handler that looks at key codes, such as one for Return or Tab, would not
        // react to it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        // The window passes key events on to its active focus item, so a caller gives a field the
        // focus first. sendEvent delivers before it returns and takes no ownership, which is why
        // the events can live on the stack.
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
    }
}

// Whether anything under `root` is a render-thread animator (the kind a hidden window never lets
// finish).
bool holdsAnimator(QObject* root)
{
    // Tested by class name because QQuickAnimator is declared only in Qt's private headers;
    // inherits() also matches its subclasses, OpacityAnimator among them.
    if (root->inherits("QQuickAnimator"))
        return true;
    // Two trees are searched. Animations are plain QObjects and turn up among the children, while
    // delegates hang only in the item tree below. An object in both is visited twice, which costs
    // time but cannot change a yes or no.
    const QObjectList children = root->children();
    if (std::any_of(children.begin(), children.end(), holdsAnimator))
        return true;
    QQuickItem* item = qobject_cast<QQuickItem*>(root);
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        item = window->contentItem();
    if (!item)
        return false;
    const QList<QQuickItem*> items = item->childItems();
    return std::any_of(items.begin(), items.end(), [](QQuickItem* child) { return holdsAnimator(child); });
}

// Emits the button's `clicked` signal directly, with no mouse event, so position and overlap play
// no part. A failed ASSERT leaves only this helper, and the calling test carries on.
void clickAccountViewButton(QObject* root, const char* name)
{
    QObject* button = accountViewChild(root, name);
    ASSERT_TRUE(button);
    // Emitting the signal would run the handlers of a disabled button too, so the enabled state a
    // real click depends on is checked by hand.
    ASSERT_TRUE(button->property("enabled").toBool()) << name;
    QMetaObject::invokeMethod(button, "clicked");
}

// The sign-in window over `popover`, shown and active.
struct ShownAccountWindow {
    // Declared before `object` so that it is destroyed after it: members go in reverse order, and
    // a QML object must not outlive its engine.
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    // A view into `object`, which owns the window; null when creation failed or the root is not a
    // window.
    QQuickWindow* window = nullptr;
    // Copied out because the component that knows the reason ends with the constructor.
    QString error;

    // The window keeps using `popover`, so the model has to be declared before this struct and
    // outlive it. A failed creation is left for the test to assert on through `window` and
    // `error`.
    explicit ShownAccountWindow(AccountPopoverModel& popover)
    {
        PloxenQml::prepareEngine(engine);
        // PreferSynchronous has the component ready by the time it is used on the next line, with
        // no status change to wait for.
        QQmlComponent component(&engine, AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
        // Initial properties are in place before the bindings are first evaluated, so the view
        // does not start with a null `popover`. The pointer is wrapped as QObject*, the type given
        // to fromValue.
        object.reset(component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(&popover)}}));
        error = component.errorString();
        window = qobject_cast<QQuickWindow*>(object.get());
        if (window) {
            window->show();
            window->requestActivate();
        }
    }
};

TEST(AccountViews, TheSignInWindowSignsInFromWhatWasTypedAndThenShowsTheAccount)
{
    test::AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    // The opening session check is run to its end before the window exists, so the form is judged
    // in a settled signed-out state and not in the middle of a check.
    h.finish(h.manager->checkSession());

    AccountPopoverModel::Options options;
    options.showsAnchorTail = false;
    options.showsBrandLogo = true;
    AccountPopoverModel model(*h.manager, h.backendHarness.notifications, options);
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine, AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(&model)}}));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window);
    window->show();
    window->requestActivate();

    EXPECT_TRUE(accountViewShows(window, "form"));
    EXPECT_FALSE(accountViewShows(window, "signedIn"));
    // Both fields are still empty here, which is what keeps the button disabled; the clicks below
    // rely on typing to enable it.
    EXPECT_FALSE(accountViewChild(window, "submitButton")->property("enabled").toBool());

    // A wrong password: the backend's reason under the form, still signed out.
    qobject_cast<QQuickItem*>(accountViewChild(window, "emailField"))->forceActiveFocus();
    // The keys go to whichever item has the focus, so the order of focusing and typing decides
    // which field gets the text.
    typeIntoAccountWindow(window, QStringLiteral("ada@example.com"));
    qobject_cast<QQuickItem*>(accountViewChild(window, "passwordField"))->forceActiveFocus();
    typeIntoAccountWindow(window, QStringLiteral("wrong"));
    // The typed text has to travel from the field into the model, because the model is what
    // submits it.
    EXPECT_EQ(model.email(), QStringLiteral("ada@example.com"));
    clickAccountViewButton(window, "submitButton");
    // The answer comes over the loopback backend, so the click only starts the request and the
    // error appears some turns of the event loop later.
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "errorLine"); }));
    EXPECT_EQ(accountViewChild(window, "errorLine")->property("text").toString(), QStringLiteral("Invalid login credentials"));
    EXPECT_FALSE(h.manager->isSignedIn());

    // The right one: the form gives way to the account.
    model.setPassword(QString());
    qobject_cast<QQuickItem*>(accountViewChild(window, "passwordField"))->forceActiveFocus();
    // Typing adds to what a field holds, so clearing the password through the model must have
    // emptied the field as well. Had the old text stayed, the field would read "wrongcorrect
    // horse" and this sign-in would be refused.
    typeIntoAccountWindow(window, QStringLiteral("correct horse"));
    clickAccountViewButton(window, "submitButton");
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "signedIn"); }));
    EXPECT_TRUE(h.manager->isSignedIn());
    EXPECT_FALSE(accountViewShows(window, "form"));
    EXPECT_EQ(accountViewChild(window, "accountEmail")->property("text").toString(), QStringLiteral("ada@example.com"));

    // Signing out from the same window shows that form and account swap both ways without the view
    // being created anew.
    clickAccountViewButton(window, "signOutButton");
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "form"); }));
    EXPECT_FALSE(h.manager->isSignedIn());

    // Nothing is left to animate once the requests are done, and nothing in the window animates
    // on the render thread: such an animation never finishes once the window is hidden.
    EXPECT_FALSE(accountViewShows(window, "loadingIndicator"));
    // Hidden is not enough: the indicator's `item` must be gone too, so that nothing is left
    // loaded behind an invisible element.
    EXPECT_FALSE(accountViewChild(window, "loadingIndicator")->property("item").value<QObject*>());
    // This sees only the objects that exist at this moment, after the sign-out, so it says nothing
    // about what was loaded while a request ran.
    EXPECT_FALSE(holdsAnimator(window));
}

// A browser sign-in that never came back: the window says where it stands and keeps the
// provider's button for a click that starts over; the click opens the provider's page again and
// the window says that the earlier sign-in was cancelled, with no failure of its own under the
// form. Once the provider has answered, the window says that it is finishing and the buttons wait.
TEST(AccountViews, ABrowserSignInThatNeverCameBackStartsAgainOnAClickAndTheWindowSaysSo)
{
    test::AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    h.finish(h.manager->checkSession());
    AccountPopoverModel model(*h.manager, h.backendHarness.notifications, AccountPopoverModel::Options{});
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine, AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(&model)}}));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window);
    window->show();
    // Reads the text afresh on each call, because the line changes several times during the test.
    const auto status = [&] { return accountViewChild(window, "socialStatusLine")->property("text").toString(); };
    EXPECT_FALSE(accountViewShows(window, "socialStatusLine"));

    clickAccountViewButton(window, "provider_google");
    // One entry is added to `opened` for each page handed to the browser, so the counts 1 and then
    // 2 tell the first attempt from the second.
    ASSERT_TRUE(test::waitUntil([&] { return h.browser.opened.size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "socialStatusLine"); }));
    EXPECT_EQ(status(), QStringLiteral("Finish signing in with Google in your browser. If that page is gone, click Google to start again."));
    EXPECT_EQ(accountViewChild(window, "provider_google")->property("text").toString(), QStringLiteral("Google"));

    // A minute later nothing has come back; the user clicks Google again.
    h.backendHarness.time.advance(std::chrono::seconds(60));
    // The clock is virtual, so the minute passes at once; whatever fell due in it gets its turn
    // here, before the second click.
    test::processEvents();
    clickAccountViewButton(window, "provider_google");
    ASSERT_TRUE(test::waitUntil([&] { return h.browser.opened.size() == 2; }));
    // The line is already visible with the first attempt's text, so waiting for visibility would
    // return at once. Only the new wording tells that the restart was noticed.
    ASSERT_TRUE(test::waitUntil([&] { return status().startsWith(QStringLiteral("Started again")); })) << status().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Started again; the earlier sign-in was cancelled. Finish signing in with Google in your browser."));
    // Gives the cancelled first attempt the chance to report its end. Without these turns of the
    // event loop the missing error line below would prove little.
    test::processEvents();
    EXPECT_FALSE(accountViewShows(window, "errorLine")) << accountViewChild(window, "errorLine")->property("text").toString().toStdString();
    EXPECT_TRUE(accountViewChild(window, "provider_google")->property("enabled").toBool());

    // The provider answers the new page: finishing, the buttons wait; then signed in.
    const auto callback = h.backend().completeAuthorization(h.browser.opened.last(), QStringLiteral("grace@example.com"));
    // The answer is made for the last page opened, the one of the attempt still running; the third
    // test covers an answer to an abandoned page.
    ASSERT_TRUE(callback);
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
    // Checked right after the callback with no event processing between, because finishing is a
    // passing state: once the loop runs, the exchange can complete and the text is gone.
    EXPECT_EQ(status(), QStringLiteral("Finishing the sign-in with Google…"));
    EXPECT_FALSE(accountViewChild(window, "provider_google")->property("enabled").toBool());
    // Waits for both conditions, so the checks below meet a manager that has finished its work and
    // not only a view that has already switched.
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "signedIn") && !h.manager->isLoading(); }));
    EXPECT_EQ(accountViewChild(window, "accountEmail")->property("text").toString(), QStringLiteral("grace@example.com"));
    EXPECT_FALSE(accountViewShows(window, "socialStatusLine"));
}

// Google clicked in the tray's popover, the browser page left waiting; the user types an address
// and a password into the main window's popover instead. Its Sign In takes the click and signs in
// by e-mail, the waiting browser sign-in ends without a failure in either popover, and the
// browser's late answer signs nobody else in. Once a provider has answered, its sign-in is
// finishing: Sign In waits, and the status says why.
TEST(AccountViews, AnEMailSignInReplacesABrowserSignInThatWaitsForTheBrowser)
{
    test::AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    h.finish(h.manager->checkSession());
    // Two models over one manager: the sign-in in progress is shared between them, while each has
    // its own fields and error. `tray` has no window and is driven through its methods.
    AccountPopoverModel tray(*h.manager, h.backendHarness.notifications, AccountPopoverModel::Options{});
    AccountPopoverModel model(*h.manager, h.backendHarness.notifications, AccountPopoverModel::Options{});
    // Declared after `model`, so the window is destroyed before the model it is bound to.
    ShownAccountWindow shown(model);
    QQuickWindow* window = shown.window;
    ASSERT_TRUE(window) << shown.error.toStdString();
    const auto submit = [&] { return accountViewChild(window, "submitButton")->property("enabled").toBool(); };

    tray.socialSignIn(QStringLiteral("google"));
    // An opened page alone is not the state under test; the manager must also say that it is
    // waiting for the browser, since that is when an e-mail sign-in may take over.
    ASSERT_TRUE(test::waitUntil([&] { return h.browser.opened.size() == 1 && h.manager->socialSignInWaitsForBrowser(); }));
    qobject_cast<QQuickItem*>(accountViewChild(window, "emailField"))->forceActiveFocus();
    typeIntoAccountWindow(window, QStringLiteral("ada@example.com"));
    qobject_cast<QQuickItem*>(accountViewChild(window, "passwordField"))->forceActiveFocus();
    typeIntoAccountWindow(window, QStringLiteral("correct horse"));
    // Loading and an enabled Sign In hold together here: the manager is busy with the browser
    // sign-in, yet that wait must not block the button.
    EXPECT_TRUE(h.manager->isLoading());
    EXPECT_TRUE(submit());
    clickAccountViewButton(window, "submitButton");
    ASSERT_TRUE(test::waitUntil([&] { return h.manager->isSignedIn() && !h.manager->isLoading(); }));
    EXPECT_EQ(h.manager->userEmailText(), QStringLiteral("ada@example.com"));
    EXPECT_FALSE(h.manager->socialSignInProvider().has_value());
    test::processEvents();
    // Both popovers are asked, since the replaced sign-in was started in `tray` and the replacing
    // one in `model`, and a cancellation shown as a failure could surface in either.
    EXPECT_FALSE(model.showError());
    EXPECT_FALSE(tray.showError());
    EXPECT_TRUE(tray.activeSocialProvider().isEmpty());
    EXPECT_TRUE(tray.socialSignInStatus().isEmpty());

    // The abandoned page answers late: it is no sign-in of anyone.
    const auto late = h.backend().completeAuthorization(h.browser.opened.first(), QStringLiteral("grace@example.com"));
    ASSERT_TRUE(late);
    // The return value is left unchecked on purpose of the outcome alone: what counts is that the
    // account stays the same.
    h.manager->handleAuthCallbackURL(*late);
    test::processEvents();
    EXPECT_EQ(h.manager->userEmailText(), QStringLiteral("ada@example.com"));
    // Stronger than the unchanged address: the late code was not even sent to the backend to be
    // exchanged.
    EXPECT_EQ(h.backend().codeExchangeCount(), 0);

    // Signed out, Google again, and its page answered: the sign-in is finishing.
    h.finish(h.manager->signOut());
    model.setEmail(QStringLiteral("ada@example.com"));
    model.setPassword(QStringLiteral("correct horse"));
    // The button is enabled with these fields before Google is started, so when it is disabled
    // below, the finishing sign-in is the cause and not an empty field.
    EXPECT_TRUE(submit());
    tray.socialSignIn(QStringLiteral("google"));
    ASSERT_TRUE(test::waitUntil([&] { return h.browser.opened.size() == 2 && h.manager->socialSignInWaitsForBrowser(); }));
    const auto callback = h.backend().completeAuthorization(h.browser.opened.last(), QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
    // Same fields as before, but the provider has answered. Again no events are processed after
    // the callback, so the finishing state is still there to be seen.
    EXPECT_FALSE(submit());
    EXPECT_EQ(model.socialSignInStatus(), QStringLiteral("Finishing the sign-in with Google…"));
    ASSERT_TRUE(test::waitUntil([&] { return h.manager->isSignedIn() && !h.manager->isLoading(); }));
    EXPECT_EQ(h.manager->userEmailText(), QStringLiteral("grace@example.com"));
}

// A sign-in no keyring kept says, under the account, that it will not be remembered after
// quitting, and the view stays for the user to read it; one the keyring kept closes and says
// nothing of the kind.
TEST(AccountViews, ASignInNoKeyringKeptSaysItLastsUntilQuittingAndStays)
{
    for (const bool keyringRefuses : {true, false}) {
        SCOPED_TRACE(keyringRefuses ? "no keyring" : "keyring");
        // Each round gets its own harness, so the session of the first round cannot leak into the
        // second.
        test::AccountHarness h;
        if (!h.backendHarness.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
        h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
        h.finish(h.manager->checkSession());
        // Set after the session check, so the opening check ran with a working store and the
        // refusal first meets the sign-in.
        if (keyringRefuses)
            h.backendHarness.secrets.setFailure(SecretStoreError::Unavailable);

        AccountPopoverModel model(*h.manager, h.backendHarness.notifications, AccountPopoverModel::Options{});
        int closes = 0;
        // Counts the requests instead of noting one, so that a view asking twice to close would
        // fail the check for exactly 1.
        QObject::connect(&model, &AccountPopoverModel::closeRequested, [&] { ++closes; });
        QQmlEngine engine;
        PloxenQml::prepareEngine(engine);
        QQmlComponent component(&engine, AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(&model)}}));
        ASSERT_TRUE(object) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        ASSERT_TRUE(window);
        window->show();

        model.setEmail(QStringLiteral("ada@example.com"));
        model.setPassword(QStringLiteral("correct horse"));
        clickAccountViewButton(window, "submitButton");
        ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "signedIn") && !h.manager->isLoading(); }));
        EXPECT_EQ(accountViewShows(window, "sessionNotice"), keyringRefuses);
        // The text is compared as well as the visibility: for a session that was kept it must be
        // empty, not merely hidden.
        EXPECT_EQ(accountViewChild(window, "sessionNotice")->property("text").toString(),
                  keyringRefuses ? AuthManager::kSessionNotKeptText : QString());
        // With the refusal the view must stay open, as closing would take the notice away before
        // it could be read: 0 requests there, 1 when the session was kept.
        EXPECT_EQ(closes, keyringRefuses ? 0 : 1);
    }
}

// A sign-out whose saved session the locked keyring could not delete says so under the form,
// in full, and nothing there says the user is signed in any more.
TEST(AccountViews, ASignOutTheLockedKeyringCouldNotFinishSaysSoAndNotSignedIn)
{
    test::AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    h.useKeyring();
    h.backend().addUser(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
    h.finish(h.manager->checkSession());
    AccountPopoverModel model(*h.manager, h.backendHarness.notifications, AccountPopoverModel::Options{});
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine, AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(&model)}}));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window);
    window->show();

    model.setEmail(QStringLiteral("ada@example.com"));
    model.setPassword(QStringLiteral("correct horse"));
    clickAccountViewButton(window, "submitButton");
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "signedIn") && !h.manager->isLoading(); }));
    // The keyring locks while the user is signed in.
    h.keyring.setState(KeyringState::locked);
    // The locked item carries the account session's service and the storage key derived from this
    // backend's URL, so that it matches the saved session the sign-out tries to delete.
    h.keyring.addLockedItem(KeychainManager::accountSessionService, SupabaseAuthClient::storageKey(h.backend().projectURL()));

    clickAccountViewButton(window, "signOutButton");
    // The form returns although the deletion failed: the user is signed out in the window, and the
    // leftover session is told as an error beside it.
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(window, "form") && !h.manager->isLoading(); }));
    QObject* told = accountViewChild(window, "errorLine");
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->property("visible").toBool());
    EXPECT_EQ(told->property("text").toString(), AuthManager::kStoredSessionLeftText);
    // `truncated` is true when a Text elides its content, so comparing `text` alone would miss a
    // message cut off on screen.
    EXPECT_FALSE(told->property("truncated").toBool());
    EXPECT_FALSE(accountViewShows(window, "successLine"));
}

TEST(AccountViews, WithoutABackendTheFormSaysNobodyCanSignInAndWhereToSetOne)
{
    // The configured round is the counterpart: it shows that the hint depends on the missing
    // backend and is not simply there all the time.
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "no backend");
        test::AccountHarness h(configured);
        if (!h.backendHarness.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
        AccountPopoverModel::Options options;
        // Here the path serves as wording for the hint, and it must appear exactly as given, with
        // the tilde unexpanded.
        options.backendConfigFile = QStringLiteral("~/.config/Ploxen/backend.json");
        AccountPopoverModel model(*h.manager, h.backendHarness.notifications, options);
        QQmlEngine engine;
        PloxenQml::prepareEngine(engine);
        QQmlComponent component(&engine, AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> window(
            component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(&model)}}));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        qobject_cast<QQuickWindow*>(window.get())->show();
        EXPECT_EQ(accountViewShows(window.get(), "backendMissingHint"), !configured);
        const QString hint = accountViewChild(window.get(), "backendMissingHint")->property("text").toString();
        // The wording is examined only where the hint is shown. It has to name three places: the
        // file, the environment variable and the settings page.
        if (!configured) {
            EXPECT_TRUE(hint.contains(QStringLiteral("~/.config/Ploxen/backend.json"))) << hint.toStdString();
            EXPECT_TRUE(hint.contains(QStringLiteral("PLOXEN_SUPABASE_URL"))) << hint.toStdString();
            EXPECT_TRUE(hint.contains(QStringLiteral("Settings → Advanced → Backend"))) << hint.toStdString();
        }
    }
}

TEST(AccountViews, TheFeedbackFormSendsOnlyWithARatingAndSaysWhatBecameOfIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Declared before the manager that is given it, so it is still there while the manager is
    // being destroyed.
    ThreadSerialQueue queue(QStringLiteral("test.feedback.form"));
    test::VirtualTime time;
    int uploads = 0;
    FeedbackManager manager(FeedbackManager::Dependencies{
        folder.filePath(QStringLiteral("feedback.json")), queue, time.clock(),
        [&uploads](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> {
            // Counted before failing, so the test can tell an upload that was tried and refused
            // from one that was not tried.
            ++uploads;
            co_return ManagedResult<bool>(failure(ManagedCallError::fromProxy(ProxyError::notConfigured())));
        }});
    FeedbackFormModel model(manager, QStringLiteral("the last transcript"));
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine, AccountViews::feedbackFormUrl(), QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> form(
        component.createWithInitialProperties({{QStringLiteral("feedback"), QVariant::fromValue<QObject*>(&model)}}));
    ASSERT_TRUE(form) << component.errorString().toStdString();

    EXPECT_TRUE(accountViewShows(form.get(), "includeTranscript"));
    // No rating has been given yet; the text of a comment or the offered transcript does not come
    // into it.
    EXPECT_FALSE(accountViewChild(form.get(), "submitFeedback")->property("enabled").toBool());
    model.setRating(4);
    // A rating of 4 is checked at its edge: the fourth star is filled and the fifth is not, which
    // catches a count that is off by one either way.
    EXPECT_EQ(accountViewChild(form.get(), "star4")->property("name").toString(), QStringLiteral("star.fill"));
    EXPECT_EQ(accountViewChild(form.get(), "star5")->property("name").toString(), QStringLiteral("star"));
    // The thanks fade in rather than appear at once.
    QObject* done = accountViewChild(form.get(), "doneState");
    ASSERT_TRUE(done);
    QList<double> fading;
    // Connected before the click, so the first step of the fade is recorded too.
    QObject::connect(qobject_cast<QQuickItem*>(done), &QQuickItem::opacityChanged, [&] { fading << done->property("opacity").toDouble(); });
    clickAccountViewButton(form.get(), "submitFeedback");

    // Not sent, but kept on this computer, and the form says so rather than only thanking.
    ASSERT_TRUE(test::waitUntil([&] { return accountViewShows(form.get(), "doneState"); }));
    // `doneState` becomes visible while still partly transparent, so the end of the fade needs its
    // own wait.
    ASSERT_TRUE(test::waitUntil([&] { return done->property("opacity").toDouble() == 1.0; }));
    // A fade leaves values such as 0.3 between the ends; a jump from 0 to 1 would record only the
    // 1 and fail here.
    EXPECT_TRUE(std::any_of(fading.begin(), fading.end(), [](double v) { return v > 0 && v < 1; })) << fading.size();
    EXPECT_EQ(accountViewChild(form.get(), "doneSymbol")->property("name").toString(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(accountViewChild(form.get(), "outcomeText")->property("text").toString().contains(QStringLiteral("could not be sent")));
    // An ASSERT, because first() on an empty list below would be undefined.
    ASSERT_EQ(manager.storedEntries().size(), 1);
    EXPECT_EQ(manager.storedEntries().first().rating, 4);
}

// The feedback form in both appearances: its comment reads against its field, its button is the
// theme's. Screenshots go to PLOXEN_TEST_SCREENSHOTS when it is set.
TEST(AccountViews, TheFeedbackFormIsThemedAndReadableInLightAndDark)
{
    // Contrast ratio of two opaque colours. Taking the larger luminance on top makes the order of
    // the arguments irrelevant. Black and white give 1.05 / 0.05 = 21, equal colours give 1.
    const auto contrast = [](const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            // Undoes the sRGB curve for one channel in the range 0 to 1, as redF() and its
            // siblings return it. A channel of 0.5 becomes about 0.21, so such a grey on white
            // reaches only about 1.05 / 0.26 = 4, short of the 4.5 asked for below.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    QTemporaryDir folder;
    ThreadSerialQueue queue(QStringLiteral("test.feedback.look"));
    test::VirtualTime time;
    FeedbackManager manager(FeedbackManager::Dependencies{folder.filePath(QStringLiteral("feedback.json")), queue, time.clock(),
                                                          [](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> { co_return true; }});
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        // The theme is shared by the whole process, so it is set before the view is created and
        // put back to dark after the loop for the tests that follow.
        Theme::shared().setLightMode(light);
        FeedbackFormModel model(manager, QStringLiteral("the last transcript"));
        QQmlEngine engine;
        PloxenQml::prepareEngine(engine);
        QQmlComponent component(&engine, AccountViews::feedbackWindowUrl(), QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("feedback"), QVariant::fromValue<QObject*>(&model)}}));
        ASSERT_TRUE(object) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        window->show();
        model.setRating(3);
        QObject* comment = accountViewChild(window, "commentField");
        ASSERT_TRUE(comment);
        comment->setProperty("text", QStringLiteral("The pill was quick today."));
        const QColor text = comment->property("color").value<QColor>();
        // The field's background is an item of its own, so its colour is reached through the
        // object held in the property.
        const QColor field = comment->property("background").value<QObject*>()->property("color").value<QColor>();
        EXPECT_GE(contrast(text, field), 4.5) << text.name().toStdString() << " on " << field.name().toStdString();
        EXPECT_TRUE(accountViewChild(window, "submitFeedback")->property("variant").isValid());  // a PloxenButton
        // Grabbed before submitting, while the form with its comment is still what the window
        // shows.
        test::keepScreenshot(window->grabWindow(), QStringLiteral("feedback-") + (light ? "light" : "dark"));
        // The thanks, once the fade has ended.
        model.submit();
        QObject* done = accountViewChild(window, "doneState");
        // `submitted` turns true before the fade has ended, so on its own it would let the
        // screenshot catch half-transparent thanks.
        ASSERT_TRUE(test::waitUntil([&] { return model.submitted() && done->property("opacity").toDouble() == 1.0; }));
        EXPECT_EQ(accountViewChild(window, "outcomeText")->property("text").toString(), QStringLiteral("Thank you for your feedback!"));
        test::keepScreenshot(window->grabWindow(), QStringLiteral("feedback-thanks-") + (light ? "light" : "dark"));
    }
    Theme::shared().setLightMode(false);
}

// At rest the engines drop the compiled views nothing shows: a view still shown keeps working, and
// one closed before compiles again when next opened and draws as it did; an engine destroyed
// before is left alone.
TEST(AccountViews, AfterTheEnginesAreTrimmedAShownViewWorksAndAClosedOneOpensAndDrawsAgain)
{
    QTemporaryDir folder;
    ThreadSerialQueue queue(QStringLiteral("test.feedback.trim"));
    test::VirtualTime time;
    FeedbackManager manager(FeedbackManager::Dependencies{folder.filePath(QStringLiteral("feedback.json")), queue, time.clock(),
                                                          [](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> { co_return true; }});
    // Two models, so that rating the shown form leaves the reopened one untouched and its picture
    // can be compared with the earlier one.
    FeedbackFormModel shownModel(manager, QStringLiteral("the last transcript"));
    FeedbackFormModel reopenedModel(manager, QStringLiteral("the last transcript"));
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    // Makes a new component on every call, so opening the same URL after a trim has to ask the
    // engine for the view again. The component ends with the call, while the returned object stays
    // with the caller.
    const auto open = [&](const QUrl& url, FeedbackFormModel& model) {
        QQmlComponent component(&engine, url, QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("feedback"), QVariant::fromValue<QObject*>(&model)}}));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (auto* window = qobject_cast<QQuickWindow*>(object.get()))
            window->show();
        return object;
    };
    const auto grab = [](QObject* object) { return qobject_cast<QQuickWindow*>(object)->grabWindow(); };

    std::unique_ptr<QObject> shown = open(AccountViews::feedbackWindowUrl(), shownModel);
    std::unique_ptr<QObject> closed = open(AccountViews::feedbackWindowUrl(), reopenedModel);
    ASSERT_TRUE(shown && closed);
    // Taken before the view is closed; it is the reference for the drawing after the trim.
    const QImage before = grab(closed.get());
    closed.reset();
    // The count is kept as a baseline and not compared with a fixed number, because other engines
    // may be alive in the same process.
    const std::size_t live = PloxenQml::trimEngineCaches();
    {
        QQmlEngine gone;
        PloxenQml::prepareEngine(gone);
        // The engine prepared in this block must be counted, which shows that its later absence
        // from the count comes from its destruction.
        EXPECT_EQ(PloxenQml::trimEngineCaches(), live + 1);
    }

    // The extra engine is gone, so the count must fall back by one; a trim that still reached for
    // it would touch a destroyed object.
    EXPECT_EQ(PloxenQml::trimEngineCaches(), live);
    QObject* submit = accountViewChild(shown.get(), "submitFeedback");
    ASSERT_TRUE(submit);
    // After three trims the shown form's binding must still follow its model: disabled without a
    // rating, enabled after 4 is set.
    EXPECT_FALSE(submit->property("enabled").toBool());
    shownModel.setRating(4);
    EXPECT_TRUE(submit->property("enabled").toBool());
    std::unique_ptr<QObject> reopened = open(AccountViews::feedbackWindowUrl(), reopenedModel);
    ASSERT_TRUE(reopened);
    const QImage after = grab(reopened.get());
    // Two null images compare equal, so without this check two failed grabs would pass as an
    // identical drawing.
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace ploxen
