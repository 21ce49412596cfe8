#include "app/AppURLRouter.h"

#include "account/AccountAuthLaunchIntent.h"
#include "records/AppNotifications.h"
#include "diagnostics/QAAutomationHooks.h"
#include "diagnostics/QAAutomationRequests.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <chrono>

namespace ploxen {

namespace {

QString hostOf(const QUrl& url)
{
    return url.host().isEmpty() ? QStringLiteral("none") : url.host();
}

void logIgnored(const QString& reason, const QUrl& url)
{
    LogLine("[Ploxen]", QStringLiteral("🔗"), LogLevel::Warning)
        .text(QStringLiteral("URL ignored"))
        .group()
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("scheme"), url.scheme())
        .kv(QStringLiteral("host"), hostOf(url))
        .kv(QStringLiteral("path"), url.path());
}

}  // namespace

AppURLRouter::AppURLRouter(AppURLRouterHost& host, QAAutomationRequestHandler& automation, Scheduler& scheduler,
                           NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , host_(host)
    , automation_(automation)
    , scheduler_(scheduler)
    , notifications_(notifications)
{
}

AppURLRouter::~AppURLRouter() = default;

void AppURLRouter::handleIncomingURLEvent(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        LogLine("[Ploxen]", QStringLiteral("🔗"), LogLevel::Warning)
            .text(QStringLiteral("URL event ignored"))
            .group()
            .kv(QStringLiteral("reason"), QStringLiteral("malformed"))
            .kv(QStringLiteral("chars"), int(text.size()));
        return;
    }
    handleIncomingURLEvent(url);
}

void AppURLRouter::handleIncomingURLEvent(const QUrl& url)
{
    assertMainThread("AppURLRouter::handleIncomingURLEvent");
    if (!url.isValid()) {
        logIgnored(QStringLiteral("malformed"), url);
        return;
    }
    LogLine("[Ploxen]", QStringLiteral("🔗"))
        .text(QStringLiteral("URL event received"))
        .group()
        .kv(QStringLiteral("host"), hostOf(url))
        .kv(QStringLiteral("path"), url.path());
    QPointer<AppURLRouter> alive(this);
    scheduler_.schedule(Duration::zero(), [alive, url] {
        if (alive)
            alive->handleIncomingAppURL(url);
    });
}

void AppURLRouter::handleIncomingAppURL(const QUrl& url)
{
    assertMainThread("AppURLRouter::handleIncomingAppURL");
    if (!url.isValid()) {
        logIgnored(QStringLiteral("malformed"), url);
        return;
    }
    if (host_.handleSocialAuthCallbackURL(url))
        return;
    if (const auto action = QAAutomationRecordingActions::parse(url)) {
        if (admitsAutomationURL(url))
            automation_.handleQAAutomationRecordingAction(*action, QAAutomationRecordingActions::targetBundleIdentifier(url));
        return;
    }
    if (const auto command = QAAutomationCommandRequest::parse(url)) {
        if (admitsAutomationURL(url))
            automation_.handleQAAutomationCommand(*command);
        return;
    }
    if (const auto audio = QAAutomationAudioDictationRequest::parse(url)) {
        if (!admitsAutomationURL(url))
            return;
        LogLine("[Ploxen]", QStringLiteral("🔗")).text(QStringLiteral("URL routed to QA audio dictation"));
        automation_.handleQAAutomationAudioDictation(*audio);
        return;
    }
    if (const auto dictation = QAAutomationDictationRequest::parse(url)) {
        if (!admitsAutomationURL(url))
            return;
        LogLine("[Ploxen]", QStringLiteral("🔗")).text(QStringLiteral("URL routed to QA dictation"));
        automation_.handleQAAutomationDictation(*dictation);
        return;
    }
    if (const auto intent = AccountAuthLaunchIntent::parse(url)) {
        LogLine("[Ploxen]", QStringLiteral("🔐")).text(QStringLiteral("Received account auth launch intent: ") + intent->id());
        host_.openSettings();
        QPointer<AppURLRouter> alive(this);
        const QVariantMap userInfo = intent->userInfo();
        scheduler_.schedule(std::chrono::round<Duration>(std::chrono::duration<double>(kAccountAuthOverlayDelaySeconds)),
                            [alive, userInfo] {
                                if (alive)
                                    alive->notifications_.post(QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr, userInfo);
                            });
        return;
    }
    logIgnored(QAAutomationURL::hasOverlongQueryValue(url) ? QStringLiteral("value_too_long") : QStringLiteral("no_consumer"), url);
}

bool AppURLRouter::admitsAutomationURL(const QUrl& url)
{
    // With automation off the hooks themselves say so; only a wrong or missing token stops here.
    if (automation_.admitURLToken(QAAutomationURL::presentedToken(url)) != QAAutomationURLAdmission::unauthorized)
        return true;
    logIgnored(QStringLiteral("unauthorized"), url);
    return false;
}

}  // namespace ploxen
