/*
 * Registers the page's switches with the SettingsValues base, each as a way to read and a way to
 * write. Light mode lives in the standard defaults, the others in the store, and launch at login
 * also keeps the last refusal for the page to show. Resetting the onboarding changes the store and
 * then posts a notification for others to act on.
 */
#include "ui/settings/GeneralSettingsModel.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "ui/theme/PloxenAppearance.h"

namespace ploxen {

GeneralSettingsModel::GeneralSettingsModel(SettingsStore& store, std::shared_ptr<UserDefaults> standard,
                                           NotificationCenter& notifications, QObject* parent)
    : SettingsValues(parent)
    , store_(store)
    , standard_(std::move(standard))
    , notifications_(notifications)
{
    // The functions below hold this plain pointer; it stays valid because standard_ shares
    // ownership for the model's lifetime.
    UserDefaults* defaults = standard_.get();
    add(
        PloxenAppearance::lightModeStorageKey, [defaults] { return QVariant(PloxenAppearance::storedLightModeEnabled(*defaults)); },
        [defaults](const QVariant& value) {
            // Other types are ignored and not converted, since QVariant would turn a number such
            // as 2 into true.
            if (value.typeId() != QMetaType::Bool)
                return;
            defaults->setBool(PloxenAppearance::lightModeStorageKey, value.toBool());
            PloxenAppearance::apply(value.toBool());
        });
    // The store reads the system back after a change: a refusal shows the real state and says so.
    add(
        store.launchAtLogin.name(), [&store] { return QVariant(store.launchAtLogin()); },
        [this, &store](const QVariant& value) {
            if (value.typeId() != QMetaType::Bool)
                return;
            const auto outcome = store.setLaunchAtLogin(value.toBool());
            const QString error = outcome ? QString() : outcome.error();
            // The signal is sent only when the text differs. A refusal stores its error; a later
            // success yields an empty text, which clears it and signals once more.
            if (error != launchAtLoginError_) {
                launchAtLoginError_ = error;
                Q_EMIT launchAtLoginErrorChanged();
            }
        },
        observing(store.launchAtLogin));
    add(store.autoInject);
    add(store.instantSelectedTextRewriteEnabled);
    add(store.soundEnabled);
    add(store.enableWorkTimer);
    add(store.workTimerDefaultCommandHintsEnabled);
}

void GeneralSettingsModel::resetOnboarding()
{
    // The store is reset before the notification goes out, so whoever reacts to it finds the
    // onboarding already reset.
    store_.resetOnboarding();
    notifications_.post(QString(AppNotifications::showOnboarding));
}

}  // namespace ploxen
