/*
 * Feeds the quick action switches from the settings store, the sign-in and look callbacks, and a
 * cached answer about which keys the secret store holds. Changes to the watched settings queue a
 * refresh, and changes to the own-key settings also send a new question to the secret store. Every
 * path ends in the single `changed` signal, after which QML reads all the properties again. The
 * decisions themselves are left to QuickActionsPolicy.
 */
#include "ui/home/QuickActionsModel.h"

#include "settings/SettingsStore.h"
#include "ui/home/QuickActionsPolicy.h"
#include "ui/settings/OwnKeySettingsRules.h"

#include <QPointer>

namespace ploxen {

namespace {

// Returns the function that undoes the observation. It holds the property by reference, so the
// settings must outlive the model, whose destructor calls it.
template <typename T>
std::function<void()> watch(Published<T>& property, QPointer<QuickActionsModel> model)
{
    // Observers hear before the store keeps the value: the switches read it on the next turn.
    const quint64 token = property.observe([model](const T&) {
        // The queued call lets the setter finish first; a direct refresh would make QML read the
        // old value. The pointer is tested again inside because the model may go before the call
        // runs.
        if (model)
            QMetaObject::invokeMethod(model, [model] { if (model) model->refresh(); }, Qt::QueuedConnection);
    });
    return [&property, token] { property.removeObserver(token); };
}

// Unlike `watch`, this calls `f` straight from the notification, so `f` must not rely on the
// property's new value.
template <typename T, typename F>
std::function<void()> observeWith(Published<T>& property, F f)
{
    const quint64 token = property.observe(f);
    return [&property, token] { property.removeObserver(token); };
}

}  // namespace

QuickActionsModel::QuickActionsModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    QPointer<QuickActionsModel> self(this);
    SettingsStore& settings = s_.settings;
    removers_.push_back(watch(settings.selectedProvider, self));
    removers_.push_back(watch(settings.autoInject, self));
    removers_.push_back(watch(settings.useOwnApiKey, self));
    removers_.push_back(watch(settings.byokApiKey, self));
    removers_.push_back(watch(settings.byokProvider, self));
    removers_.push_back(watch(settings.openaiApiKey, self));
    // The store is asked again whenever the own-key choice or a key changes; until it answers the
    // switch reads the keys in memory alone.
    const auto ask = [self](const auto&) {
        if (self)
            self->askStoredKeys();
    };
    // These settings now have two observers each: the one above redraws the switches, this one
    // asks the secret store again.
    removers_.push_back(observeWith(settings.useOwnApiKey, ask));
    for (Published<QString>* key : {&settings.byokApiKey, &settings.byokProvider, &settings.openaiApiKey})
        removers_.push_back(observeWith(*key, ask));
    askStoredKeys();
}

void QuickActionsModel::askStoredKeys()
{
    if (!s_.askStoredKeys)
        return;
    // Numbers the question so that late answers can be told apart: if question 4 goes out before
    // the answer to 3 arrives, answer 3 is dropped and cannot overwrite newer flags.
    const quint64 ask = ++storedAsk_;
    QPointer<QuickActionsModel> self(this);
    s_.askStoredKeys([self, ask](StoredKeys keys) {
        // Only the latest question's answer counts.
        if (!self || self->storedAsk_ != ask)
            return;
        self->stored_ = keys;
        Q_EMIT self->changed();
    });
}

QuickActionsModel::~QuickActionsModel()
{
    // Observers are detached while the members still exist, so the settings keep no callback
    // belonging to a destroyed model.
    for (const auto& remove : removers_)
        remove();
}

void QuickActionsModel::refresh()
{
    Q_EMIT changed();
}

void QuickActionsModel::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    Q_EMIT changed();
}

// Joins the keys in memory with the last answer from the secret store, so it returns at once and
// can run on every property read.
bool QuickActionsModel::byokReady() const
{
    return QuickActionsPolicy::byokReady({s_.settings.useOwnApiKey(), OwnKeySettingsRules::keyAsWeighed(s_.settings, s_.settings.byokApiKey),
                                          s_.settings.normalizedByokProvider(),
                                          OwnKeySettingsRules::keyAsWeighed(s_.settings, s_.settings.openaiApiKey), stored_.byok, stored_.openai});
}

bool QuickActionsModel::cloudOn() const
{
    return s_.settings.selectedProvider() == STTProviderType::groqCloud;
}

bool QuickActionsModel::cloudEnabled() const
{
    return QuickActionsPolicy::cloudToggleEnabled(s_.signedIn(), byokReady());
}

QString QuickActionsModel::cloudSubtitle() const
{
    return QuickActionsPolicy::cloudSubtitle(cloudOn(), s_.signedIn(), byokReady());
}

bool QuickActionsModel::autoInject() const
{
    return s_.settings.autoInject();
}

QString QuickActionsModel::autoInjectSubtitle() const
{
    return autoInject() ? QStringLiteral("Paste into active app") : QStringLiteral("Copy only (manual paste)");
}

QString QuickActionsModel::lightModeSubtitle() const
{
    return lightMode() ? QStringLiteral("Soft eggshell appearance") : QStringLiteral("Use the soft eggshell theme");
}

// The permission is worked out again here, so a call made while the switch is disabled stores
// nothing.
void QuickActionsModel::setCloudOn(bool on)
{
    if (const auto provider = QuickActionsPolicy::providerForCloudSwitch(on, cloudEnabled()))
        s_.settings.selectedProvider = *provider;
    // A refused flip: the switch shows the stored value again.
    Q_EMIT changed();
}

void QuickActionsModel::setAutoInject(bool on)
{
    // No signal is needed here: the observer set up in the constructor queues the refresh.
    s_.settings.autoInject = on;
}

void QuickActionsModel::setLightMode(bool on)
{
    // The look is reached through a callback and not through a watched setting, so the signal is
    // sent by hand.
    s_.setLightMode(on);
    Q_EMIT changed();
}

}  // namespace ploxen
