#include "ui/overlay/NativeToolConfirmation.h"

#include "platform/Log.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QWindow>

#include <qcoro6/qcoro/qcorosignal.h>

namespace ploxen::NativeToolConfirmation {

Environment Environment::current()
{
    Environment environment;
    const QString platform = QGuiApplication::platformName();
    environment.hasDisplay = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    const QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    environment.underAutomation = variables.value(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION")) == QLatin1String("1");
    for (const QString& name : variables.keys()) {
        if (name.startsWith(QLatin1String("TUSKEL_QA_")))
            environment.underAutomation = true;
    }
    return environment;
}

std::unique_ptr<QMessageBox> makeAlert(const QString& message)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("Tuskel"));
    box->setText(QStringLiteral("Tuskel"));
    box->setInformativeText(message);
    box->setIcon(QMessageBox::Question);
    QPushButton* confirm = box->addButton(QStringLiteral("Confirm"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    confirm->setAutoDefault(false);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

QCoro::Task<bool> confirm(QString message, Environment environment)
{
    if (!environment.hasDisplay || environment.underAutomation) {
        LogLine(QStringLiteral("[Tuskel]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("Native tool action not confirmed: nobody can answer the alert"))
            .kv(QStringLiteral("display"), environment.hasDisplay)
            .kv(QStringLiteral("automation"), environment.underAutomation);
        co_return false;
    }
    std::unique_ptr<QMessageBox> box = makeAlert(message);
    QMessageBox* alert = box.get();
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
    if (QWindow* window = alert->windowHandle())
        window->requestActivate();
    alert->activateWindow();
    co_await qCoro(alert, &QMessageBox::finished);
    co_return alert->clickedButton() && alert->buttonRole(alert->clickedButton()) == QMessageBox::AcceptRole;
}

}  // namespace ploxen::NativeToolConfirmation
