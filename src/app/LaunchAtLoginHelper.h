#pragma once

#include "settings/SettingsServices.h"
#include "platform/Result.h"

#include <QString>

namespace ploxen {

// Launch at login as an XDG autostart entry: "<config>/autostart/<id>.desktop", written atomically.
// An entry with an Exec line counts as on unless the desktop's own switches ("Hidden=true",
// "X-GNOME-Autostart-enabled=false") turned it off. Failures reach the caller.
class LaunchAtLoginHelper final : public LaunchAtLoginService {
public:
    // `autostartFolder` empty: the user's ($XDG_CONFIG_HOME or ~/.config)/autostart.
    // `executable` empty: $APPIMAGE when set, else this program's path.
    explicit LaunchAtLoginHelper(QString autostartFolder = {}, QString executable = {},
                                 QString desktopId = QStringLiteral("ploxen"));

    // The application's helper over the user's autostart folder.
    static LaunchAtLoginHelper& shared();

    QString entryPath() const;

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
    // The same change with the reason of a failure.
    Result<void, QString> change(bool enabled);

    // The desktop entry that starts `executable` at login.
    static QByteArray desktopEntry(const QString& executable);
    // `path` quoted for an Exec key (desktop entry rules); empty when it cannot be written there.
    static QString quotedExecArgument(const QString& path);

private:
    QString folder_;
    QString executable_;
    QString desktopId_;
};

}  // namespace ploxen
