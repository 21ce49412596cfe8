#include "app/shell/TrayStatusItem.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

namespace ploxen {

TrayStatusItem::TrayStatusItem(QObject* parent)
    : QObject(parent)
    , menu_(std::make_unique<QMenu>())
    , tray_(std::make_unique<QSystemTrayIcon>())
{
    tray_->setContextMenu(menu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && handlers_.clicked)
            handlers_.clicked();
    });
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
        if (handlers_.menuWillOpen)
            handlers_.menuWillOpen();
    });
}

TrayStatusItem::~TrayStatusItem()
{
    // The tray refers to the menu: it goes first.
    tray_.reset();
}

bool TrayStatusItem::hasButton() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayStatusItem::setIcon(const QIcon& icon, const QString& accessibleDescription)
{
    tray_->setIcon(icon);
    tray_->setToolTip(accessibleDescription);
    tray_->show();
}

void TrayStatusItem::setMenu(const StatusMenuModel& model)
{
    const QList<StatusMenuEntry>& entries = model.entries();
    bool sameShape = entries.size() == shown_.size();
    for (qsizetype i = 0; sameShape && i < entries.size(); ++i)
        sameShape = entries[i].isSeparator == shown_[i].isSeparator && entries[i].action == shown_[i].action;
    if (!sameShape) {
        rebuild(model);
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i] != shown_[i])
            apply(actions_[i], entries[i]);
    }
    shown_ = entries;
}

void TrayStatusItem::rebuild(const StatusMenuModel& model)
{
    menu_->clear();
    actions_.clear();
    for (const StatusMenuEntry& entry : model.entries()) {
        if (entry.isSeparator) {
            actions_ << menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(entry.title);
        apply(action, entry);
        if (entry.action != StatusMenuAction::none) {
            const StatusMenuAction id = entry.action;
            connect(action, &QAction::triggered, this, [this, id] {
                if (handlers_.action)
                    handlers_.action(id);
            });
        }
        actions_ << action;
    }
    shown_ = model.entries();
}

void TrayStatusItem::apply(QAction* action, const StatusMenuEntry& entry)
{
    if (entry.isSeparator)
        return;
    action->setText(entry.title);
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    // The menu's default modifier is Control here, as Command is elsewhere.
    action->setShortcut(entry.keyEquivalent.isEmpty() ? QKeySequence()
                                                      : QKeySequence(QStringLiteral("Ctrl+") + entry.keyEquivalent.toUpper()));
}

std::optional<QRect> TrayStatusItem::anchorGeometry() const
{
    if (!tray_->isVisible())
        return std::nullopt;
    const QRect geometry = tray_->geometry();
    if (!geometry.isValid())
        return std::nullopt;
    return geometry;
}

void TrayStatusItem::setHandlers(Handlers handlers)
{
    handlers_ = std::move(handlers);
}

void TrayStatusItem::setToolTip(const QString& text)
{
    tray_->setToolTip(text);
}

void TrayStatusItem::showMessage(const QString& title, const QString& text)
{
    tray_->showMessage(title, text, QSystemTrayIcon::Warning);
}

}  // namespace ploxen
