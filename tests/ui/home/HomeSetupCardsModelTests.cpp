// The overview column's setup cards: what the local AI and local transcription cards say in each
// state, when each card shows, what a visit starts, how hiding the local AI card lasts only until
// its model's state changes, and that the cards say dictation works only for a signed-in account
// (the sign-in card says what it waits for while nobody is).

#include "ui/home/HomeSetupCardsModel.h"
#include "ui/home/HomeSetupCardsPolicy.h"

#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;

// Checks the setup cards at two levels: the policy's functions are run over tables of states, and
// the model is run on a fixture whose services are lambdas over plain fields. A test sets the
// fields, builds the model with make(), then changes a field and either asks the model directly or
// calls refresh() or refreshTrust() first, which pins down what is read live and what is held.
// What the model asks for flows back into counters and lists that the tests compare. Fields a
// visit depends on have to be set before make(), because building the model can already start the
// local setup.
TEST(HomeSetupCardsPolicy, WholePercentTruncatesAndHoldsOddValues)
{
    // Truncating keeps a bar from reading full too early: 0.999 gives 99, and only 1 or more gives
    // 100. Values outside 0 to 1 are held to the ends, so -0.2 gives 0 and 1.7 gives 100, and a
    // NaN gives 0.
    const struct {
        double fraction;
        int percent;
    } cases[] = {{0.425, 42}, {0.999, 99}, {0.5, 50}, {0, 0}, {1, 100}, {-0.2, 0}, {1.7, 100}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HomeSetupCardsPolicy::wholePercent(c.fraction), c.percent) << c.fraction;
}

TEST(HomeSetupCardsPolicy, TheLocalAICardFollowsTheModelsStatus)
{
    // The card takes the model's name from its caller; the downloading, preparing and not-loaded
    // subtitles carry it, while the error and ready ones do not.
    const QString m = QStringLiteral("Qwen");
    // Subtitles are written here as a signed-in user reads them. A download at 0 leaves the
    // percent out of the subtitle but still shows 0% in the progress line; at 0.257 both say 25%.
    // The two error rows have the same kind of status, and it is the error's message that picks
    // between the virtual machine wording and the general one.
    const struct {
        LocalLLMStatus status;
        const char* chip;
        const char* tint;
        const char* subtitle;
        bool progress;
        const char* progressLine;
    } cases[] = {
        {LocalLLMStatus::loading(0), "Downloading", "blue",
         "Dictation already works. Ploxen is downloading Qwen for local rewrite and action extraction.", true,
         "0% • You can keep using Ploxen while this finishes."},
        {LocalLLMStatus::loading(0.257), "Downloading", "blue",
         "Dictation already works. Ploxen is downloading Qwen for local rewrite and action extraction (25%).", true, "25% • You can keep using Ploxen while this finishes."},
        {LocalLLMStatus::warming(0.5), "Preparing", "blue", "Dictation already works. Ploxen is finishing Qwen on this computer (50%).", true,
         "50% • You can keep using Ploxen while this finishes."},
        {LocalLLMStatus::error(QStringLiteral("Runs poorly on a VIRTUAL Mac")), "Optional", "yellow",
         "Dictation already works. This computer could not finish local AI, which can happen on some virtual machines. You can retry later.", false, ""},
        {LocalLLMStatus::error(QStringLiteral("out of memory")), "Optional", "yellow",
         "Dictation already works. Local AI could not finish yet. You can retry later or adjust the local model in Settings.", false, ""},
        {LocalLLMStatus::notLoaded(), "Later", "muted",
         "Dictation already works. Download Qwen later if you want local rewrite and action extraction on this computer.", false, ""},
        {LocalLLMStatus::ready(), "Ready", "green", "Your selected local model is ready for rewrite and action extraction.", false, ""},
    };
    // The trailing space belongs to the prefix: cutting it off as well leaves the rest starting
    // cleanly at its own first word.
    const QString works = QStringLiteral("Dictation already works. ");
    for (const auto& c : cases) {
        for (const bool signedIn : {true, false}) {
            const auto card = HomeSetupCardsPolicy::localAICard(m, c.status, signedIn);
            // Nothing is recorded for nobody: signed out the card does not say dictation works.
            QString subtitle = QString::fromUtf8(c.subtitle);
            // The ready subtitle does not begin with the prefix, so it is expected to be the same
            // whether or not somebody is signed in.
            if (!signedIn && subtitle.startsWith(works))
                subtitle = subtitle.mid(works.size());
            EXPECT_EQ(card.chip, QString::fromUtf8(c.chip)) << c.subtitle;
            EXPECT_EQ(card.tint, QString::fromUtf8(c.tint)) << c.subtitle;
            EXPECT_EQ(card.subtitle, subtitle) << "signed in " << signedIn;
            EXPECT_EQ(card.showsProgress, c.progress) << c.subtitle;
            // The card has either a progress bar or a retry, never both or neither in these
            // states; the not-loaded and ready rows expect the retry too.
            EXPECT_EQ(card.showsRetry, !c.progress) << c.subtitle;
            EXPECT_EQ(card.progressLine, QString::fromUtf8(c.progressLine)) << c.subtitle;
        }
    }
}

TEST(HomeSetupCardsPolicy, TheLocalTranscriptionCardShowsASpinnerABarOrARetry)
{
    using State = LocalTranscriptionSetupState;
    // A download without a known fraction can only spin, so it has no percent either. With a
    // fraction the bar appears and the line starts with the truncated percent, 0.425 giving "42% •
    // ". Missing assets and ready have nothing in the lower part, which is the empty string.
    const struct {
        State state;
        const char* lower;
        const char* tint;
        int percent;  // in front of the progress line, -1: no line
    } cases[] = {
        {State::downloadingAssets(std::nullopt), "spinner", "blue", -1},
        {State::verifyingAssets(0.425), "bar", "blue", 42},
        {State::initializingRuntime(0.999), "bar", "blue", 99},
        {State::failed(QString()), "retry", "red", -1},
        {State::missingAssets(), "", "blue", -1},
        {State::ready(), "", "blue", -1},
    };
    for (const auto& c : cases) {
        LocalTranscriptionSetupSnapshot snapshot;
        snapshot.state = c.state;
        // Set for all the rows, so that the state alone makes the difference between the cards.
        snapshot.isTemporaryCloudFallback = true;
        const auto card = HomeSetupCardsPolicy::transcriptionCard(snapshot);
        EXPECT_EQ(card.lower, QString::fromUtf8(c.lower)) << int(c.state.kind());
        EXPECT_EQ(card.tint, QString::fromUtf8(c.tint)) << int(c.state.kind());
        EXPECT_FALSE(card.title.isEmpty());
        // The text after the percent is taken from the snapshot itself, so this checks how the
        // line is put together and leaves the subtitle's wording open.
        if (c.percent >= 0)
            EXPECT_EQ(card.progressLine, QString::number(c.percent) + QStringLiteral("% • ") + snapshot.subtitle());
        else
            EXPECT_TRUE(card.progressLine.isEmpty());
    }
}

namespace {

// Fixture for the model tests. The order of the members matters: store is bound to what t makes,
// so t comes first, and model comes last so that it is destroyed before the fields its services
// read. Those services capture this, so a Cards must stay where it is once make() has run.
struct Cards {
    test::SignedIn t;
    SettingsStore& store = t.make();
    EffectiveTranscriptionModeSnapshot mode;
    // A download in progress at 20%; a test gets a different state simply by changing the
    // fraction.
    LocalLLMStatus status = LocalLLMStatus::loading(0.2);
    bool trusted = true;
    bool missingAccessibility = false;
    bool signedIn = true;
    bool backend = true;
    int signIns = 0;
    // The reasons in the order they came, which tells a setup resumed by a visit from one the user
    // retried.
    QStringList prepared;
    QList<LocalLLMModel> loaded;
    int approvals = 0;
    int settingsShown = 0;
    std::optional<NotificationCenter::Token> settingsObserver;
    std::unique_ptr<HomeSetupCardsModel> model;

    // Builds the model on services that read the fields at the moment they are called, so a field
    // changed later is seen the next time the model asks. Call it after setting whatever the model
    // should find on its first look.
    void make()
    {
        HomeSetupCardsModel::Services s{store, t.h.notifications};
        s.transcriptionMode = [this] { return mode; };
        s.prepareLocalTranscription = [this](const QString& reason) { prepared << reason; };
        // The answer is the same whichever model is asked about; which model gets loaded is
        // checked through the loaded list instead.
        s.localModelStatus = [this](LocalLLMModel) { return status; };
        s.loadLocalModel = [this](LocalLLMModel m) { loaded << m; };
        s.accessibilityTrusted = [this] { return trusted; };
        s.captureMissingAccessibility = [this] { return missingAccessibility; };
        s.beginAccessibilityApproval = [this] { ++approvals; };
        s.signedIn = [this] { return signedIn; };
        s.canSignIn = [this] { return backend; };
        s.askForSignIn = [this] { ++signIns; };
        // Opening the settings is seen only as a posted notification, so an observer counts it. It
        // is added before the model exists, so nothing posted while the model is built could be
        // missed.
        settingsObserver = t.h.notifications.addObserver(QString(AppNotifications::showTranscriptionSettings), nullptr,
                                                         [this](const Notification&) { ++settingsShown; });
        model = std::make_unique<HomeSetupCardsModel>(std::move(s));
    }
};

}  // namespace

TEST(HomeSetupCardsModel, AVisitResumesTheLocalSetupTheCloudStandsInFor)
{
    Cards c;
    // The card needs both halves: the cloud standing in, and a local setup that is not ready. A
    // failed setup counts as one to resume.
    c.mode.usesTemporaryCloudFallback = true;
    c.mode.localSetup.state = LocalTranscriptionSetupState::failed(QStringLiteral("disk full"));
    c.make();
    // Comparing the whole list shows that building the model asked exactly once.
    EXPECT_EQ(c.prepared, QStringList{QStringLiteral("home_resume")});
    EXPECT_TRUE(c.model->showsTranscriptionCard());
    c.model->retryLocalTranscription();
    EXPECT_EQ(c.prepared.last(), QStringLiteral("home_retry"));

    // Ready, or the cloud not standing in: no card.
    c.mode.localSetup.state = LocalTranscriptionSetupState::ready();
    // No refresh comes between the change and the question, so the transcription mode is read live
    // here and not held from the visit.
    EXPECT_FALSE(c.model->showsTranscriptionCard());
    c.mode.usesTemporaryCloudFallback = false;
    // Missing assets alone would call for a setup, but without the cloud standing in the card
    // stays away.
    c.mode.localSetup.state = LocalTranscriptionSetupState::missingAssets();
    EXPECT_FALSE(c.model->showsTranscriptionCard());
}

TEST(HomeSetupCardsModel, HidingTheLocalAICardLastsUntilTheModelsStateChanges)
{
    Cards c;
    c.store.useLocalLLM = true;
    // Both the local model setting and this stored hint are set before the model is built, so that
    // the card has a reason to show.
    c.store.markDeferredLocalLLMSetupHintNeeded();
    c.make();
    ASSERT_TRUE(c.model->showsLocalAICard());
    c.model->hideLocalAI();
    // Whatever the hiding set off has run by the time the card is asked for again, so the
    // dismissal must outlast it.
    c.t.h.settle();
    EXPECT_FALSE(c.model->showsLocalAICard());
    // The next progress step is another state: the card is back.
    c.status = LocalLLMStatus::loading(0.3);
    c.model->refresh();
    EXPECT_TRUE(c.model->showsLocalAICard());

    // Settings and retry forget the dismissal; settings opens the transcription settings.
    c.model->hideLocalAI();
    c.model->openLocalAISettings();
    c.t.h.settle();
    EXPECT_TRUE(c.model->showsLocalAICard());
    EXPECT_EQ(c.settingsShown, 1);
    // Hidden once more, so that the card's return can only come from the retry.
    c.model->hideLocalAI();
    c.model->retryLocalAI();
    EXPECT_TRUE(c.model->showsLocalAICard());
    // One load in all, of the model the store has selected: neither hiding the card nor opening
    // the settings started any.
    EXPECT_EQ(c.loaded, QList<LocalLLMModel>{c.store.localLLMModel()});

    // Once the model is ready the hint is retired for good.
    c.status = LocalLLMStatus::ready();
    // The refresh that finds the model ready also clears the stored hint, so the card's absence no
    // longer rests on this model object alone.
    c.model->refresh();
    EXPECT_FALSE(c.store.deferredLocalLLMSetupHint());
    EXPECT_FALSE(c.model->showsLocalAICard());
}

TEST(HomeSetupCardsModel, TheInjectionCardFollowsTheTrustWhenAskedAgain)
{
    Cards c;
    c.trusted = false;
    c.missingAccessibility = true;
    c.make();
    EXPECT_TRUE(c.model->showsInjectionCard());
    EXPECT_EQ(c.model->injectionTitle(), QStringLiteral("Turn on Accessibility"));
    // The title follows this answer at once, without a refresh, unlike the trust further down.
    c.missingAccessibility = false;
    EXPECT_EQ(c.model->injectionTitle(), QStringLiteral("Enable app-to-app paste"));
    // Enabling only begins the approval; the trust itself changes when the system's answer is read
    // again.
    c.model->enableTextInjection();
    EXPECT_EQ(c.approvals, 1);

    // Granted meanwhile: the card stays until the trust is read again (activation, input state).
    c.trusted = true;
    // The model still holds the trust it read earlier, so the granted access does not show yet.
    EXPECT_TRUE(c.model->showsInjectionCard());
    c.model->refreshTrust();
    EXPECT_FALSE(c.model->showsInjectionCard());
}

// Dictation records only for a signed-in account: while nobody is signed in the home page says so
// with a card of its own, offering the sign-in where an account backend is set (and saying what
// is missing where none is), and no card claims that dictation already works. A sign-in takes the
// card away once the cards are read again.
TEST(HomeSetupCardsModel, WhileNobodyIsSignedInTheSignInCardSaysDictationWaitsForIt)
{
    // Each row gives the two inputs, then whether the sign-in card shows, its text and button, and
    // the injection card's text. The first row's empty card text is never compared, since no card
    // is expected there.
    const struct {
        bool signedIn;
        bool backend;
        bool card;
        const char* text;
        bool button;
        const char* injection;
    } cases[] = {
        {true, true, false, "", false, "Dictation already works. Turn this on once so Ploxen can place text directly into your other apps."},
        {false, true, true, "Dictation starts once you're signed in: until then the trigger key records nothing.", true,
         "Turn this on once so Ploxen can place text directly into your other apps."},
        {false, false, true,
         "Dictation starts once you're signed in, and signing in needs an account backend: add one in Settings → Advanced → Backend.",
         false, "Turn this on once so Ploxen can place text directly into your other apps."},
    };
    for (const auto& k : cases) {
        Cards c;
        c.signedIn = k.signedIn;
        c.backend = k.backend;
        // Without the trust the injection card has a reason to show, and the two store lines below
        // do the same for the local AI card, so both texts are checked in a situation where they
        // matter.
        c.trusted = false;
        c.store.useLocalLLM = true;
        c.store.markDeferredLocalLLMSetupHintNeeded();
        c.make();
        const std::string label = std::string("signed in ") + (k.signedIn ? "yes" : "no") + ", backend " + (k.backend ? "yes" : "no");
        EXPECT_EQ(c.model->showsSignInCard(), k.card) << label;
        if (k.card) {
            const QVariantMap card = c.model->signInCard();
            EXPECT_EQ(card.value(QStringLiteral("title")).toString(), QStringLiteral("Sign in to start dictating")) << label;
            EXPECT_EQ(card.value(QStringLiteral("text")).toString(), QString::fromUtf8(k.text)) << label;
            EXPECT_EQ(card.value(QStringLiteral("showsButton")).toBool(), k.button) << label;
        }
        EXPECT_EQ(c.model->injectionText(), QString::fromUtf8(k.injection)) << label;
        // The claim must be there when signed in and gone when not, so the test compares the two
        // booleans directly.
        EXPECT_EQ(c.model->localAICard().value(QStringLiteral("subtitle")).toString().startsWith(QStringLiteral("Dictation already works")),
                  k.signedIn)
            << label;
        // Called even where no button is offered: the model itself must then leave the request
        // out, so a signed-in user or a missing backend gives 0 sign-ins.
        c.model->signIn();
        EXPECT_EQ(c.signIns, k.button ? 1 : 0) << label;
    }

    // A fresh model that starts signed out, to follow one sign-in through a refresh.
    Cards c;
    c.signedIn = false;
    c.make();
    int changes = 0;
    QObject::connect(c.model.get(), &HomeSetupCardsModel::changed, [&changes] { ++changes; });
    c.signedIn = true;
    c.model->refresh();
    // At least one signal is needed for the page to read the cards again; how many a refresh sends
    // is left open.
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(c.model->showsSignInCard());
}
