#pragma once

// The home section's host, for HomeLayouts.qml: which home layout shows (the live page unless the
// user chose another in the "Layout" menu; the choice is kept in the user's preferences) and the
// model made for it. A new model is made each time the layout changes. Main thread only.

#include "ui/home/earlier/EarlierHomePolicy.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ploxen {

class MainWindowController;
class UserDefaults;

class HomeLayoutsModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(QString layoutTitle READ layoutTitle NOTIFY layoutChanged)
    // {id, title, icon} for each row of the menu, in its order.
    Q_PROPERTY(QVariantList layouts READ layouts CONSTANT)
    Q_PROPERTY(QUrl source READ source NOTIFY layoutChanged)
    Q_PROPERTY(QObject* content READ content NOTIFY layoutChanged)
    // The drag bar's settings button: whether the window's settings show.
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)

public:
    using Layout = EarlierHomePolicy::Layout;
    static inline const QString kStorageKey = QStringLiteral("homeLayout");

    struct Services {
        // Where the choice is kept; none keeps it for this window only.
        std::shared_ptr<UserDefaults> preferences;
        // The model of a layout, owned by `parent`; none for a layout without one.
        std::function<QObject*(Layout layout, QObject* parent)> makeContent;
        MainWindowController* window = nullptr;
    };

    explicit HomeLayoutsModel(Services services, QObject* parent = nullptr);

    Layout currentLayout() const { return layout_; }
    QString layout() const { return EarlierHomePolicy::layoutId(layout_); }
    QString layoutTitle() const { return EarlierHomePolicy::layoutTitle(layout_); }
    QVariantList layouts() const;
    QUrl source() const;
    // The QML file of each layout.
    static QUrl sourceOf(EarlierHomePolicy::Layout layout);
    QObject* content() const { return content_; }
    bool showSettings() const;
    void setShowSettings(bool show);

    // A row of the menu: shows that layout and keeps the choice; an unknown id changes nothing.
    Q_INVOKABLE void choose(const QString& id);

Q_SIGNALS:
    void layoutChanged();
    void showSettingsChanged();

private:
    void remake();

    Services s_;
    Layout layout_ = EarlierHomePolicy::kDefaultLayout;
    QPointer<QObject> content_;
};

}  // namespace ploxen
