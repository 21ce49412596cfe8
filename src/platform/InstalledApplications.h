#pragma once

// The applications installed for the desktop: the entries of the XDG data folders' applications
// directories (desktop-entry files), found in the folders' order, searched by the desktop's own
// keyword search, and launched from their entries without a shell. An application is named by its
// desktop-entry id ("debian-xterm.desktop"). Main thread.

#include "platform/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace ploxen {

struct InstalledApplication {
    QString id;    // the desktop-entry id
    QString name;  // its Name, in the user's language
    QString path;  // the entry's file

    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;

    // The applications that desktops show, in the order of the XDG data folders.
    virtual std::vector<InstalledApplication> installedApplications() const = 0;
    virtual std::optional<InstalledApplication> application(const QString& id) const = 0;
    // The desktop's keyword search (name, generic name, keywords, comment), best matches first.
    virtual std::vector<InstalledApplication> search(const QString& query) const = 0;
    // Starts the application as its entry says; the error's text on failure.
    virtual Result<void, QString> launch(const QString& id) = 0;
    // Opens the file or folder at the absolute `path` in the application the desktop uses for its
    // type; an error when no application takes it or the launch is refused.
    virtual Result<void, QString> openWithDefaultApplication(const QString& path) = 0;
};

// Over GIO's desktop-entry support (GDesktopAppInfo), which reads XDG_DATA_HOME and XDG_DATA_DIRS.
class GioInstalledApplications final : public InstalledApplications {
public:
    std::vector<InstalledApplication> installedApplications() const override;
    std::optional<InstalledApplication> application(const QString& id) const override;
    std::vector<InstalledApplication> search(const QString& query) const override;
    Result<void, QString> launch(const QString& id) override;
    Result<void, QString> openWithDefaultApplication(const QString& path) override;
};

// Applications a test lists; launches are recorded and succeed unless an id is made to fail.
class InMemoryInstalledApplications final : public InstalledApplications {
public:
    void setInstalled(std::vector<InstalledApplication> applications) { installed_ = std::move(applications); }
    // What `search` answers for a query (lower-cased), in order.
    void setSearchResults(const QString& query, std::vector<QString> ids);
    void setLaunchFailure(const QString& id, const QString& error);

    std::vector<InstalledApplication> installedApplications() const override { return installed_; }
    std::optional<InstalledApplication> application(const QString& id) const override;
    std::vector<InstalledApplication> search(const QString& query) const override;
    Result<void, QString> launch(const QString& id) override;
    // Recorded; fails for a path that does not exist.
    Result<void, QString> openWithDefaultApplication(const QString& path) override;

    const std::vector<QString>& launches() const { return launches_; }
    const std::vector<QString>& openedPaths() const { return opened_; }

private:
    std::vector<InstalledApplication> installed_;
    std::vector<std::pair<QString, std::vector<QString>>> searches_;
    std::vector<std::pair<QString, QString>> failures_;
    std::vector<QString> launches_;
    std::vector<QString> opened_;
};

}  // namespace ploxen
