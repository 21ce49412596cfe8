#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace ploxen {

// Opens a link in the user's browser; false when nothing could open it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

namespace LinkPolicy {
// Links that arrive from the network are opened only over https: a "file:" or "ploxen:" address
// from a server must never reach the desktop's opener.
bool isOpenableNetworkLink(const QUrl& url);
}  // namespace LinkPolicy

// The backend's answer to an update check.
struct UpdateMetadata {
    QString latestVersion;
    QString channelLabel;
    std::optional<QString> minimumVersion;
    std::optional<QUrl> downloadURL;
    std::optional<QUrl> releaseNotesURL;
    std::optional<QString> releaseHeadline;
    std::optional<QString> releaseSummary;
    bool updateAvailable = false;

    // Keys "latest_version", "channel_label", "minimum_version", "download_url", "release_notes_url",
    // "release_headline", "release_summary", "update_available"; unknown keys are ignored. A missing
    // required key, a wrong type or a text that is not a URL fails with the reason.
    static Result<UpdateMetadata, QString> fromJson(const QByteArray& body);

    bool operator==(const UpdateMetadata&) const = default;
};

struct UpdateState {
    enum class Kind { idle, checking, failed };
    Kind kind = Kind::idle;
    QString message;  // for `failed`
    std::optional<UpdateMetadata> metadata;

    bool isChecking() const { return kind == Kind::checking; }
    bool operator==(const UpdateState&) const = default;
};

namespace UpdateError {
inline const QString missingConfiguration = QStringLiteral("Missing update configuration.");
inline const QString invalidResponse = QStringLiteral("Update check returned an invalid response.");
}  // namespace UpdateError

// The managed backend the check goes to: its base address ("https://…") and anonymous key.
struct UpdateBackendConfig {
    std::optional<QString> baseURL;
    std::optional<QString> anonKey;
};

struct UpdateManagerEnvironment {
    Scheduler* scheduler = nullptr;  // throttle clock and request deadline; required
    std::function<UpdateBackendConfig()> backendConfig;  // read for every check
    UrlOpener* urlOpener = nullptr;  // not owned
    std::optional<QSslConfiguration> sslConfiguration;  // tests trust their own server with it
    QVariantMap bundleInfo;  // empty: this build's
    QUrl homePage = QUrl(QStringLiteral("https://ploxen.app/"));

    // The main scheduler, the build's backend settings, the desktop's opener.
    static UpdateManagerEnvironment live();
};

// Asks the backend whether a newer version exists, at most every 300 s unless forced, and keeps
// the answer as an observable state for the update buttons. Main thread.
class UpdateManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY stateChanged)
    Q_PROPERTY(bool buttonAccent READ buttonAccent NOTIFY stateChanged)

public:
    static constexpr Duration throttleInterval = std::chrono::seconds(300);
    static constexpr Duration requestTimeout = std::chrono::seconds(60);
    static constexpr qint64 maximumResponseBytes = 1024 * 1024;
    static inline const QString endpointPath = QStringLiteral("/functions/v1/desktop-update-state");

    explicit UpdateManager(UpdateManagerEnvironment environment, QObject* parent = nullptr);
    ~UpdateManager() override;

    static UpdateManager& shared();

    const UpdateState& state() const { return state_; }
    std::optional<UpdateMetadata> metadata() const { return state_.metadata; }
    // "Checking...", "New update available" or "Check for updates".
    QString buttonTitle() const;
    bool buttonAccent() const;

    // The throttled check: skipped when not forced and the last successful one is under 300 s old.
    // `done` runs when this call's work has finished (at once when skipped).
    void refreshIfNeeded(bool force, std::function<void()> done = {});
    // The check itself; unforced, it returns at once while another check runs.
    void refresh(bool force, std::function<void()> done = {});

    // Opens the download (when an update is available), else the release notes, else the home
    // page; a link from the server that is not https is skipped. The address opened, if any.
    std::optional<QUrl> openUpdateDestination();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(UpdateState state);
    void finishCheck(const Result<UpdateMetadata, QString>& outcome, const std::optional<UpdateMetadata>& before);

    UpdateManagerEnvironment env_;
    Scheduler& scheduler_;
    QNetworkAccessManager* network_;
    UpdateState state_;
    std::optional<SteadyTime> lastRefreshAt_;
    // The failure last logged: the same one again at the next activation is not logged again.
    std::optional<QString> loggedFailure_;
};

}  // namespace ploxen
