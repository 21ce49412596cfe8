#pragma once

// What any program listening on a desktop's accessibility bus hears of the text that changes in
// the applications' elements: the registry is asked for text-change events, and every inserted
// or deleted text an application sends is kept as it came, with the application's name on the bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace ploxen::test {

class BusTextChanges final : public QObject {
    Q_OBJECT
public:
    // Listens on the accessibility bus that `sessionBus` names; null with `error` set when it
    // cannot.
    static std::unique_ptr<BusTextChanges> listen(const QDBusConnection& sessionBus, QString* error);
    ~BusTextChanges() override;

    // The texts `service` sent so far, in order.
    QStringList heardFrom(const QString& service) const;

private Q_SLOTS:
    void heard(const QDBusMessage& message);

private:
    explicit BusTextChanges(QDBusConnection bus) : bus_(std::move(bus)) {}

    QDBusConnection bus_;
    QList<std::pair<QString, QString>> heard_;
};

}  // namespace ploxen::test
