#pragma once

// The General page of the settings modal: the light-mode switch (the standard defaults under
// PloxenAppearance's key, applied to the whole application at once), the store's general and
// work-timer switches, and the onboarding re-run behind a confirmation.

#include "ui/settings/SettingsValues.h"

#include <memory>

namespace ploxen {

class NotificationCenter;
class SettingsStore;
class UserDefaults;

class GeneralSettingsModel final : public SettingsValues {
    Q_OBJECT
    // What the system refused when launch at login was changed; empty when it took the change.
    Q_PROPERTY(QString launchAtLoginError READ launchAtLoginError NOTIFY launchAtLoginErrorChanged)

public:
    GeneralSettingsModel(SettingsStore& store, std::shared_ptr<UserDefaults> standard, NotificationCenter& notifications,
                         QObject* parent = nullptr);

    QString launchAtLoginError() const { return launchAtLoginError_; }
    // "Reset" of the confirmation: onboarding runs again (the main window closes the modal and
    // opens it).
    Q_INVOKABLE void resetOnboarding();

Q_SIGNALS:
    void launchAtLoginErrorChanged();

private:
    SettingsStore& store_;
    std::shared_ptr<UserDefaults> standard_;
    NotificationCenter& notifications_;
    QString launchAtLoginError_;
};

}  // namespace ploxen
