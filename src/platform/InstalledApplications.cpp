#include "platform/InstalledApplications.h"

#include "platform/MainThread.h"

#include <QFileInfo>
#include <QUrl>

// GIO's headers define macros Qt's headers use as names: this file is compiled on its own.
#include <gio/gdesktopappinfo.h>

#include <memory>

namespace ploxen {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using AppInfoPtr = std::unique_ptr<GDesktopAppInfo, GObjectDeleter>;

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

InstalledApplication describe(GDesktopAppInfo* info)
{
    GAppInfo* app = G_APP_INFO(info);
    return InstalledApplication{fromUtf8(g_app_info_get_id(app)), fromUtf8(g_app_info_get_name(app)),
                                fromUtf8(g_desktop_app_info_get_filename(info))};
}

AppInfoPtr appInfo(const QString& id)
{
    return AppInfoPtr(g_desktop_app_info_new(id.toUtf8().constData()));
}

}  // namespace

std::vector<InstalledApplication> GioInstalledApplications::installedApplications() const
{
    assertMainThread("GioInstalledApplications::installedApplications");
    std::vector<InstalledApplication> out;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        GAppInfo* app = G_APP_INFO(item->data);
        if (G_IS_DESKTOP_APP_INFO(app) && g_app_info_should_show(app))
            out.push_back(describe(G_DESKTOP_APP_INFO(app)));
    }
    g_list_free_full(all, g_object_unref);
    return out;
}

std::optional<InstalledApplication> GioInstalledApplications::application(const QString& id) const
{
    assertMainThread("GioInstalledApplications::application");
    const AppInfoPtr info = appInfo(id);
    if (!info)
        return std::nullopt;
    return describe(info.get());
}

std::vector<InstalledApplication> GioInstalledApplications::search(const QString& query) const
{
    assertMainThread("GioInstalledApplications::search");
    std::vector<InstalledApplication> out;
    gchar*** groups = g_desktop_app_info_search(query.toUtf8().constData());
    for (gchar*** group = groups; group && *group; ++group) {
        for (gchar** id = *group; *id; ++id) {
            if (const AppInfoPtr info = appInfo(QString::fromUtf8(*id)); info && g_app_info_should_show(G_APP_INFO(info.get())))
                out.push_back(describe(info.get()));
        }
        g_strfreev(*group);
    }
    g_free(groups);
    return out;
}

Result<void, QString> GioInstalledApplications::launch(const QString& id)
{
    assertMainThread("GioInstalledApplications::launch");
    const AppInfoPtr info = appInfo(id);
    if (!info)
        return failure(QStringLiteral("No application %1").arg(id));
    GError* error = nullptr;
    // GIO runs the entry's Exec line as an argument vector, never through a shell.
    if (!g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error)) {
        const QString message = error ? fromUtf8(error->message) : QStringLiteral("launch failed");
        g_clear_error(&error);
        return failure(message);
    }
    return {};
}

Result<void, QString> GioInstalledApplications::openWithDefaultApplication(const QString& path)
{
    assertMainThread("GioInstalledApplications::openWithDefaultApplication");
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GError* error = nullptr;
    // Refused when no application handles the type: then nothing was opened.
    if (!g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error)) {
        const QString message = error ? fromUtf8(error->message) : QStringLiteral("no application opens it");
        g_clear_error(&error);
        return failure(message);
    }
    return {};
}

// --- In memory -------------------------------------------------------------------------------------

void InMemoryInstalledApplications::setSearchResults(const QString& query, std::vector<QString> ids)
{
    searches_.emplace_back(query.toLower(), std::move(ids));
}

void InMemoryInstalledApplications::setLaunchFailure(const QString& id, const QString& error)
{
    failures_.emplace_back(id, error);
}

std::optional<InstalledApplication> InMemoryInstalledApplications::application(const QString& id) const
{
    for (const InstalledApplication& app : installed_) {
        if (app.id == id)
            return app;
    }
    return std::nullopt;
}

std::vector<InstalledApplication> InMemoryInstalledApplications::search(const QString& query) const
{
    std::vector<InstalledApplication> out;
    for (const auto& [key, ids] : searches_) {
        if (key != query.toLower())
            continue;
        for (const QString& id : ids) {
            if (const auto app = application(id))
                out.push_back(*app);
        }
    }
    return out;
}

Result<void, QString> InMemoryInstalledApplications::launch(const QString& id)
{
    launches_.push_back(id);
    for (const auto& [failing, error] : failures_) {
        if (failing == id)
            return failure(error);
    }
    if (!application(id))
        return failure(QStringLiteral("No application %1").arg(id));
    return {};
}

Result<void, QString> InMemoryInstalledApplications::openWithDefaultApplication(const QString& path)
{
    opened_.push_back(path);
    if (!QFileInfo::exists(path))
        return failure(QStringLiteral("%1 does not exist").arg(path));
    return {};
}

}  // namespace ploxen
