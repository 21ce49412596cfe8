#pragma once

#include "app/shell/StatusItem.h"

#include <QList>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ploxen {

// The status item over QSystemTrayIcon and a QMenu.
class TrayStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject* parent = nullptr);
    ~TrayStatusItem() override;

    bool hasButton() const override;
    void setIcon(const QIcon& icon, const QString& accessibleDescription) override;
    void setMenu(const StatusMenuModel& model) override;
    std::optional<QRect> anchorGeometry() const override;
    void setHandlers(Handlers handlers) override;
    void showMessage(const QString& title, const QString& text) override;
    void setToolTip(const QString& text) override;

    QMenu* menu() const { return menu_.get(); }

private:
    void rebuild(const StatusMenuModel& model);
    static void apply(QAction* action, const StatusMenuEntry& entry);

    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QList<QAction*> actions_;
    QList<StatusMenuEntry> shown_;
    Handlers handlers_;
};

}  // namespace ploxen
