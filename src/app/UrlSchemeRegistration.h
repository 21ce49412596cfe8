#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace ploxen {

// Makes the desktop hand Ploxen its URLs ("ploxen:", and "tuskel:" through which the browser's
// sign-in returns), as desktop applications register theirs: a desktop entry naming the schemes
// ("<data>/applications/ploxen.desktop", its Exec passing the URL as %u), its icon in the hicolor
// theme, and the entry as the schemes' default handler in the user's mimeapps.list. The desktop
// then starts a second Ploxen with the URL, which hands it to the running one (UrlIngress).
//
// Every file is written atomically, and only when its content changes. A scheme whose default
// handler the user set to another application keeps it; every other line of mimeapps.list stays
// as it was.
class UrlSchemeRegistration {
public:
    static const QString kDesktopId;  // "ploxen.desktop"
    static const QStringList kSchemes;  // "ploxen", "tuskel"

    struct Folders {
        QString applications;  // "<data>/applications"
        QString icons;         // "<data>/icons"
        QString mimeappsList;  // "<config>/mimeapps.list"
    };
    // $XDG_DATA_HOME (or ~/.local/share) and $XDG_CONFIG_HOME (or ~/.config).
    static Folders userFolders();

    // `executable` empty: $APPIMAGE when set, else this program's path.
    explicit UrlSchemeRegistration(Folders folders, QString executable = {});

    QString entryPath() const;
    QString iconPath() const;

    // Writes what is missing or out of date; the error says what could not be written.
    Result<void, QString> install() const;

    // The desktop entry that opens the schemes' URLs with `executable`; empty when the path cannot
    // be written into an Exec key.
    static QByteArray desktopEntry(const QString& executable);
    // `current` (a mimeapps.list, possibly empty) with every scheme that has no default handler
    // yet handed to the entry; everything else kept byte for byte.
    static QByteArray withDefaultHandlers(const QByteArray& current);

private:
    Folders folders_;
    QString executable_;
};

}  // namespace ploxen
