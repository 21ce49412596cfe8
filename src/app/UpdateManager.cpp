#include "app/UpdateManager.h"

#include "app/AppReleaseInfo.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringConverter>

#include <memory>

namespace ploxen {

namespace {

// The platform's wording for a body that is not the expected record.
const QString kUnreadableData = QStringLiteral("The data couldn't be read because it isn't in the correct format.");
const QString kTimedOut = QStringLiteral("The request timed out.");

LogLine updateLog(const QString& emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[UpdateManager]"), emoji, level);
}

bool hasControlCharacters(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Why a field could not be read, or nothing.
std::optional<QString> readText(const QJsonObject& object, const QString& key, bool required, std::optional<QString>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            return QStringLiteral("missing \"%1\"").arg(key);
        out.reset();
        return std::nullopt;
    }
    if (!value.isString())
        return QStringLiteral("\"%1\" is not a text").arg(key);
    out = value.toString();
    return std::nullopt;
}

std::optional<QString> readUrl(const QJsonObject& object, const QString& key, std::optional<QUrl>& out)
{
    std::optional<QString> text;
    if (auto error = readText(object, key, false, text))
        return error;
    if (!text) {
        out.reset();
        return std::nullopt;
    }
    const QUrl url(*text, QUrl::StrictMode);
    if (text->isEmpty() || !url.isValid())
        return QStringLiteral("\"%1\" is not a URL").arg(key);
    out = url;
    return std::nullopt;
}

}  // namespace

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool LinkPolicy::isOpenableNetworkLink(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

Result<UpdateMetadata, QString> UpdateMetadata::fromJson(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failure(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    UpdateMetadata metadata;
    std::optional<QString> latest, channel;
    std::optional<QString> problem;
    problem = readText(object, QStringLiteral("latest_version"), true, latest);
    if (!problem)
        problem = readText(object, QStringLiteral("channel_label"), true, channel);
    if (!problem)
        problem = readText(object, QStringLiteral("minimum_version"), false, metadata.minimumVersion);
    if (!problem)
        problem = readUrl(object, QStringLiteral("download_url"), metadata.downloadURL);
    if (!problem)
        problem = readUrl(object, QStringLiteral("release_notes_url"), metadata.releaseNotesURL);
    if (!problem)
        problem = readText(object, QStringLiteral("release_headline"), false, metadata.releaseHeadline);
    if (!problem)
        problem = readText(object, QStringLiteral("release_summary"), false, metadata.releaseSummary);
    if (!problem) {
        const QJsonValue available = object.value(QStringLiteral("update_available"));
        if (!available.isBool())
            problem = QStringLiteral("\"update_available\" is missing or not a Boolean");
        else
            metadata.updateAvailable = available.toBool();
    }
    if (problem)
        return failure(*problem);
    metadata.latestVersion = *latest;
    metadata.channelLabel = *channel;
    return metadata;
}

UpdateManagerEnvironment UpdateManagerEnvironment::live()
{
    static DesktopUrlOpener opener;
    UpdateManagerEnvironment env;
    env.scheduler = &Scheduler::main();
    env.urlOpener = &opener;
    env.backendConfig = [] {
        UpdateBackendConfig config;
#ifdef PLOXEN_SUPABASE_URL
        config.baseURL = QStringLiteral(PLOXEN_SUPABASE_URL);
#endif
#ifdef PLOXEN_SUPABASE_ANON_KEY
        config.anonKey = QStringLiteral(PLOXEN_SUPABASE_ANON_KEY);
#endif
        return config;
    };
    return env;
}

UpdateManager::UpdateManager(UpdateManagerEnvironment environment, QObject* parent)
    : QObject(parent)
    , env_(std::move(environment))
    , scheduler_(*env_.scheduler)
    // Kept for the life of the manager: replies must never outlive their manager.
    , network_(new QNetworkAccessManager(this))
{
    if (env_.bundleInfo.isEmpty())
        env_.bundleInfo = AppReleaseInfo::mainBundleInfo();
}

UpdateManager::~UpdateManager() = default;

UpdateManager& UpdateManager::shared()
{
    static UpdateManager* manager = new UpdateManager(UpdateManagerEnvironment::live());
    return *manager;
}

QString UpdateManager::buttonTitle() const
{
    if (state_.isChecking())
        return QStringLiteral("Checking...");
    return buttonAccent() ? QStringLiteral("New update available") : QStringLiteral("Check for updates");
}

bool UpdateManager::buttonAccent() const
{
    return state_.metadata && state_.metadata->updateAvailable;
}

void UpdateManager::setState(UpdateState state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

void UpdateManager::refreshIfNeeded(bool force, std::function<void()> done)
{
    if (!force && lastRefreshAt_ && scheduler_.clock().now() - *lastRefreshAt_ < throttleInterval) {
        if (done)
            done();
        return;
    }
    refresh(force, std::move(done));
}

void UpdateManager::refresh(bool force, std::function<void()> done)
{
    assertMainThread("UpdateManager::refresh");
    if (state_.isChecking() && !force) {
        if (done)
            done();
        return;
    }
    const std::optional<UpdateMetadata> before = state_.metadata;
    setState({UpdateState::Kind::checking, {}, before});

    auto finish = [this, before, done](const Result<UpdateMetadata, QString>& outcome) {
        finishCheck(outcome, before);
        if (done)
            done();
    };

    // The request, built fresh for every check.
    const UpdateBackendConfig config = env_.backendConfig ? env_.backendConfig() : UpdateBackendConfig{};
    const QString base = config.baseURL.value_or(QString());
    const QString key = config.anonKey.value_or(QString());
    const QUrl address(base + endpointPath, QUrl::StrictMode);
    // The anonymous key travels in headers: only over https, and never with line breaks in it.
    if (base.isEmpty() || key.isEmpty() || hasControlCharacters(key) || !address.isValid()
        || !LinkPolicy::isOpenableNetworkLink(address)) {
        finish(failure(UpdateError::missingConfiguration));
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", key.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (env_.sslConfiguration)
        request.setSslConfiguration(*env_.sslConfiguration);
    const QJsonObject body{
        {QStringLiteral("current_version"), AppReleaseInfo::currentVersionPayload(env_.bundleInfo)},
        {QStringLiteral("current_build"), AppReleaseInfo::bundleVersion(env_.bundleInfo)},
        // The backend serves downloads by platform; this build runs on Linux.
        {QStringLiteral("platform"), QStringLiteral("linux")},
        {QStringLiteral("channel"), QStringLiteral("website")},
    };
    QNetworkReply* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));

    // Each check ends once: by its reply, by the deadline, or by an oversized body.
    auto ended = std::make_shared<std::optional<QString>>();  // set: the reason it was cut short
    QPointer<QNetworkReply> guarded(reply);
    const TimerHandle deadline = scheduler_.schedule(requestTimeout, [guarded, ended] {
        if (guarded && guarded->isRunning()) {
            *ended = kTimedOut;
            guarded->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, ended](qint64 received, qint64) {
        if (received > maximumResponseBytes && !*ended) {
            *ended = UpdateError::invalidResponse;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, deadline, ended, finish] {
        deadline.cancel();
        reply->deleteLater();
        if (*ended) {
            finish(failure(**ended));
            return;
        }
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid()) {
            if (reply->error() != QNetworkReply::NoError) {
                finish(failure(reply->errorString()));
                return;
            }
            finish(failure(UpdateError::invalidResponse));
            return;
        }
        const QByteArray bytes = reply->readAll();
        const int status = statusAttribute.toInt();
        if (status < 200 || status > 299) {
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString text = decoder.decode(bytes);
            if (!decoder.hasError()) {
                finish(failure(text));
                return;
            }
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            finish(failure(reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason.toLower()));
            return;
        }
        const Result<UpdateMetadata, QString> metadata = UpdateMetadata::fromJson(bytes);
        if (!metadata) {
            updateLog(QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Update answer could not be read"))
                .kv(QStringLiteral("reason"), metadata.error());
            finish(failure(kUnreadableData));
            return;
        }
        finish(metadata);
    });
}

void UpdateManager::finishCheck(const Result<UpdateMetadata, QString>& outcome, const std::optional<UpdateMetadata>& before)
{
    if (outcome) {
        lastRefreshAt_ = scheduler_.clock().now();
        loggedFailure_.reset();
        setState({UpdateState::Kind::idle, {}, outcome.value()});
        return;
    }
    // A failure is not a check for the throttle, and what was known stays visible. Every
    // activation retries, so only a failure that differs from the last one is logged.
    if (loggedFailure_ != outcome.error()) {
        loggedFailure_ = outcome.error();
        updateLog(QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Update check failed")).kv(QStringLiteral("message"), outcome.error());
    }
    setState({UpdateState::Kind::failed, outcome.error(), before});
}

std::optional<QUrl> UpdateManager::openUpdateDestination()
{
    const std::optional<UpdateMetadata>& metadata = state_.metadata;
    QList<QUrl> candidates;
    if (metadata && metadata->updateAvailable && metadata->downloadURL)
        candidates << *metadata->downloadURL;
    if (metadata && metadata->releaseNotesURL)
        candidates << *metadata->releaseNotesURL;
    candidates << env_.homePage;
    for (const QUrl& url : candidates) {
        if (!LinkPolicy::isOpenableNetworkLink(url)) {
            updateLog(QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Refused to open a link that is not https"))
                .kv(QStringLiteral("scheme"), url.scheme());
            continue;
        }
        if (env_.urlOpener && env_.urlOpener->openUrl(url))
            return url;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ploxen
