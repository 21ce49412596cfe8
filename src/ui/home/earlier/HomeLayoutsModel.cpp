/*
 * Holds the chosen home layout and supplies the page's QML file together with the model made for
 * it. A choice goes from choose to the preferences, then to layout_, and remake swaps the model
 * and announces both with one signal. Whether the settings show is not kept here: it is read from
 * and written to the window, whose layersChanged is passed on.
 */
#include "ui/home/earlier/HomeLayoutsModel.h"

#include "platform/UserDefaults.h"
#include "ui/window/MainWindowController.h"

namespace ploxen {

namespace P = EarlierHomePolicy;

namespace {

QString iconOf(P::Layout layout)
{
    switch (layout) {
    case P::Layout::live: return QStringLiteral("sparkles");
    case P::Layout::classic: return QStringLiteral("list.bullet");
    case P::Layout::compact: return QStringLiteral("square.stack");
    case P::Layout::professional: return QStringLiteral("briefcase");
    case P::Layout::dashboard: return QStringLiteral("square.grid.2x2");
    }
    return {};
}

}  // namespace

HomeLayoutsModel::HomeLayoutsModel(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    // A stored choice this version does not know shows the live page.
    if (s_.preferences)
        layout_ = P::layoutFromId(s_.preferences->value(kStorageKey).toString()).value_or(P::kDefaultLayout);
    if (s_.window)
        connect(s_.window, &MainWindowController::layersChanged, this, &HomeLayoutsModel::showSettingsChanged);
    // Makes the first model, so layout_ must have its restored value by now.
    remake();
}

bool HomeLayoutsModel::showSettings() const
{
    return s_.window && s_.window->settingsModalOpen();
}

void HomeLayoutsModel::setShowSettings(bool show)
{
    // No signal is sent here; showSettingsChanged comes from the window's layersChanged.
    if (s_.window)
        s_.window->setSettingsModalOpen(show);
}

QVariantList HomeLayoutsModel::layouts() const
{
    QVariantList out;
    for (P::Layout layout : P::allLayouts()) {
        out.append(QVariantMap{{QStringLiteral("id"), P::layoutId(layout)},
                               {QStringLiteral("title"), P::layoutTitle(layout)},
                               {QStringLiteral("icon"), iconOf(layout)}});
    }
    return out;
}

QUrl HomeLayoutsModel::source() const
{
    return sourceOf(layout_);
}

QUrl HomeLayoutsModel::sourceOf(Layout layout)
{
    switch (layout) {
    case Layout::live: return QUrl(QStringLiteral("qrc:/qml/home/RefinedNewHomeView.qml"));
    case Layout::classic: return QUrl(QStringLiteral("qrc:/qml/home/layouts/HomeView.qml"));
    case Layout::compact: return QUrl(QStringLiteral("qrc:/qml/home/layouts/NewHomeView.qml"));
    case Layout::professional: return QUrl(QStringLiteral("qrc:/qml/home/layouts/ProfessionalHomeView.qml"));
    case Layout::dashboard: return QUrl(QStringLiteral("qrc:/qml/home/layouts/HomeContentView.qml"));
    }
    return {};
}

void HomeLayoutsModel::choose(const QString& id)
{
    const std::optional<Layout> chosen = P::layoutFromId(id);
    if (!chosen)
        return;
    // Stored before the comparison below, so picking the layout already on show still replaces a
    // stored id that was not recognised.
    if (s_.preferences)
        s_.preferences->setValue(kStorageKey, id);
    if (*chosen == layout_)
        return;
    layout_ = *chosen;
    remake();
}

void HomeLayoutsModel::remake()
{
    QPointer<QObject> previous = content_;
    // Runs after layout_ has changed. content_ is replaced before the signal so that bindings
    // reading source and content get a matching pair; without a maker it becomes null.
    content_ = s_.makeContent ? s_.makeContent(layout_, this) : nullptr;
    Q_EMIT layoutChanged();
    // The page still bound to the old model goes first.
    if (previous)
        previous->deleteLater();
}

}  // namespace ploxen
