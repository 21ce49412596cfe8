/*
 * Decides which setup cards show and fills in their contents, asking the settings and services
 * anew on each read instead of caching. Four observed settings lead to refresh() on a later turn,
 * while refreshTrust() handles the accessibility state; both announce everything through the
 * single changed() signal. The little that is kept is the last hint key, the last known trust and
 * whether the help is open. User actions are passed on to the settings, the notifications or the
 * services.
 */
#include "ui/home/HomeSetupCardsModel.h"

#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "ui/home/HomeSetupCardsPolicy.h"

#include <QPointer>
#include <QVariantMap>

namespace ploxen {

namespace {

// Subscribes and returns the matching unsubscribe call, so properties of different types can share
// one list of removers. The returned function keeps a reference to the property, which must
// therefore still exist when it runs.
template <typename T>
std::function<void()> refreshOnChange(Published<T>& property, QPointer<HomeSetupCardsModel> model)
{
    // Observers hear before the store keeps the value: the cards read it on the next turn.
    const quint64 token = property.observe([model](const T&) {
        // Tested twice, because the model may be gone when the change is heard, or go between then
        // and the queued call.
        if (model)
            QMetaObject::invokeMethod(model, [model] { if (model) model->refresh(); }, Qt::QueuedConnection);
    });
    return [&property, token] { property.removeObserver(token); };
}

}  // namespace

HomeSetupCardsModel::HomeSetupCardsModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    QPointer<HomeSetupCardsModel> self(this);
    SettingsStore& settings = s_.settings;
    removers_.push_back(refreshOnChange(settings.localLLMModel, self));
    removers_.push_back(refreshOnChange(settings.useLocalLLM, self));
    removers_.push_back(refreshOnChange(settings.deferredLocalLLMSetupHint, self));
    removers_.push_back(refreshOnChange(settings.dismissedLocalLLMSetupHintStateKey, self));
    // Shown: the trust as it is now, the hint retired if its model is ready, and the local setup
    // resumed while the cloud stands in for it.
    trusted_ = s_.accessibilityTrusted();
    // Sets the starting point for refresh(), which retires the hint again only when the key has
    // moved on from this one.
    lastHintKey_ = hintKey();
    retireHintIfReady();
    if (s_.transcriptionMode().usesTemporaryCloudFallback)
        s_.prepareLocalTranscription(QStringLiteral("home_resume"));
}

HomeSetupCardsModel::~HomeSetupCardsModel()
{
    // Runs before the members are destroyed, while the removers and the settings they refer to are
    // still usable.
    for (const auto& remove : removers_)
        remove();
}

QString HomeSetupCardsModel::hintKey() const
{
    const LocalLLMModel model = s_.settings.localLLMModel();
    // Built from the chosen model together with its present status, so the key can move without
    // any setting being written.
    return SettingsStore::localLLMSetupHintStateKey(model, s_.localModelStatus(model));
}

void HomeSetupCardsModel::retireHintIfReady()
{
    // Both conditions matter: the model must be ready and there must be a recorded hint or
    // dismissal, so the store isn't asked to clear what is already clear.
    if (s_.localModelStatus(s_.settings.localLLMModel()).isReady()
        && (s_.settings.deferredLocalLLMSetupHint() || !s_.settings.dismissedLocalLLMSetupHintStateKey().isEmpty()))
        s_.settings.clearDeferredLocalLLMSetupHint();
}

void HomeSetupCardsModel::refresh()
{
    const QString key = hintKey();
    if (key != lastHintKey_) {
        // Stored before retiring the hint. The key depends on the model and its status alone, so a
        // refresh set off by the clearing finds it unchanged and doesn't retire again.
        lastHintKey_ = key;
        retireHintIfReady();
    }
    // Sent even for the same key, since a setting outside it, such as useLocalLLM, may have
    // changed which cards show.
    Q_EMIT changed();
}

void HomeSetupCardsModel::refreshTrust()
{
    const bool trusted = s_.accessibilityTrusted();
    if (trusted == trusted_) {
        Q_EMIT changed();  // the title follows the capture's input state
        return;
    }
    trusted_ = trusted;
    // Gaining trust closes the help; losing it leaves the help as it was.
    if (trusted_)
        helpOpen_ = false;
    Q_EMIT changed();
}

bool HomeSetupCardsModel::showsTranscriptionCard() const
{
    const EffectiveTranscriptionModeSnapshot mode = s_.transcriptionMode();
    // Once the local setup is ready the card goes, even if the cloud is still standing in at that
    // moment.
    return mode.usesTemporaryCloudFallback && !mode.localSetup.isReady();
}

QVariantMap HomeSetupCardsModel::transcriptionCard() const
{
    const HomeSetupCardsPolicy::TranscriptionCard card = HomeSetupCardsPolicy::transcriptionCard(s_.transcriptionMode().localSetup);
    // The view finds these values by key string, so a renamed key must be changed there as well;
    // the compiler won't notice a mismatch.
    return {{QStringLiteral("symbol"), card.symbol},     {QStringLiteral("tint"), card.tint},
            {QStringLiteral("chip"), card.chip},         {QStringLiteral("title"), card.title},
            {QStringLiteral("footer"), card.footer},     {QStringLiteral("lower"), card.lower},
            {QStringLiteral("subtitle"), card.subtitle}, {QStringLiteral("progress"), card.progress},
            {QStringLiteral("progressLine"), card.progressLine}};
}

bool HomeSetupCardsModel::showsLocalAICard() const
{
    const LocalLLMModel model = s_.settings.localLLMModel();
    return s_.settings.shouldShowDeferredLocalLLMSetupHint(hintKey(), s_.localModelStatus(model).isReady(), s_.settings.useLocalLLM());
}

QVariantMap HomeSetupCardsModel::localAICard() const
{
    const LocalLLMModel model = s_.settings.localLLMModel();
    const HomeSetupCardsPolicy::LocalAICard card =
        HomeSetupCardsPolicy::localAICard(displayName(model), s_.localModelStatus(model), s_.signedIn());
    return {{QStringLiteral("tint"), card.tint},
            {QStringLiteral("chip"), card.chip},
            {QStringLiteral("symbol"), card.symbol},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("subtitle"), card.subtitle},
            {QStringLiteral("showsProgress"), card.showsProgress},
            {QStringLiteral("progress"), card.progress},
            {QStringLiteral("progressLine"), card.progressLine},
            {QStringLiteral("showsRetry"), card.showsRetry}};
}

QString HomeSetupCardsModel::injectionTitle() const
{
    return HomeSetupCardsPolicy::injectionTitle(s_.captureMissingAccessibility());
}

QString HomeSetupCardsModel::injectionText() const
{
    return HomeSetupCardsPolicy::injectionText(s_.signedIn());
}

QVariantMap HomeSetupCardsModel::signInCard() const
{
    const HomeSetupCardsPolicy::SignInCard card = HomeSetupCardsPolicy::signInCard(s_.canSignIn());
    return {{QStringLiteral("chip"), card.chip},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("text"), card.text},
            {QStringLiteral("showsButton"), card.showsButton}};
}

void HomeSetupCardsModel::signIn()
{
    // Asked again at the click, because the sign-in state may have changed since the card was
    // drawn.
    if (!s_.signedIn() && s_.canSignIn())
        s_.askForSignIn();
}

void HomeSetupCardsModel::setInjectionHelpOpen(bool open)
{
    // Setting the same value sends no signal, which keeps a view that writes back what it reads
    // from looping.
    if (open == helpOpen_)
        return;
    helpOpen_ = open;
    Q_EMIT changed();
}

void HomeSetupCardsModel::retryLocalTranscription()
{
    // The reason string sets a retry by the user apart from the "home_resume" the constructor
    // passes.
    s_.prepareLocalTranscription(QStringLiteral("home_retry"));
}

void HomeSetupCardsModel::retryLocalAI()
{
    // The dismissal is reset before loading starts, so an earlier hideLocalAI() doesn't stand in
    // the way of the card.
    s_.settings.resetDeferredLocalLLMSetupHintDismissal();
    s_.loadLocalModel(s_.settings.localLLMModel());
}

void HomeSetupCardsModel::openLocalAISettings()
{
    s_.settings.resetDeferredLocalLLMSetupHintDismissal();
    s_.notifications.post(QString(AppNotifications::showTranscriptionSettings));
}

void HomeSetupCardsModel::hideLocalAI()
{
    // Recorded against the current key rather than as a plain yes or no, which ties the dismissal
    // to this model and status.
    s_.settings.dismissDeferredLocalLLMSetupHint(hintKey());
}

void HomeSetupCardsModel::enableTextInjection()
{
    // Only starts the approval: trusted_ stays as it is until refreshTrust() is called.
    s_.beginAccessibilityApproval();
}

}  // namespace ploxen
