#include "platform/Log.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Ploxen"));
    QApplication::setApplicationVersion(QStringLiteral(PLOXEN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication app(argc, argv);

    ploxen::TerminationSignals termination;
    QObject::connect(&termination, &ploxen::TerminationSignals::terminationRequested, &app, [](int number) {
        ploxen::LogLine("[Tuskel]", QStringLiteral("🛑")).text(QStringLiteral("Termination requested")).kv(QStringLiteral("signal"), number);
        QCoreApplication::quit();
    });

    ploxen::LogLine("[Tuskel]", QStringLiteral("✅"))
        .text(QStringLiteral("Ploxen started"))
        .kv(QStringLiteral("version"), QStringLiteral(PLOXEN_VERSION))
        .kv(QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid()))
        .kv(QStringLiteral("platform"), QGuiApplication::platformName());

    const int status = app.exec();
    ploxen::LogLine("[Tuskel]").text(QStringLiteral("Ploxen stopped")).kv(QStringLiteral("status"), status);
    return status;
}
