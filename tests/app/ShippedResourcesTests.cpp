// What the shipped program carries: every file of every resource collection under resources/ is in
// the core library, and the real executable (linked as scripts/run links it) opens its main window
// and reads the dictation profile catalogue from its resources instead of logging a fallback.

#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The resource paths a collection file lists: each <file> under its <qresource prefix>, by its
// alias where it has one.
QStringList resourcePathsOf(const QString& collectionFile)
{
    QFile file(collectionFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    QString prefix;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString name = xml.readElementText().trimmed();
            paths << QLatin1Char(':') + QDir::cleanPath(QLatin1Char('/') + prefix + QLatin1Char('/') + (alias.isEmpty() ? name : alias));
        }
    }
    return paths;
}

TEST(ShippedResources, EveryFileOfEveryCollectionIsInTheCoreLibrary)
{
    QStringList collections = QDir(test::resourcesFolder()).entryList({QStringLiteral("*.qrc")}, QDir::Files);
    // The summary workspace's page ships in its view's program with the web engine, checked by its tests.
    collections.removeAll(QStringLiteral("SummaryWorkspaceWindow.qrc"));
    ASSERT_GE(collections.size(), 10) << test::resourcesFolder().toStdString();
    for (const QString& collection : collections) {
        SCOPED_TRACE(collection.toStdString());
        const QStringList paths = resourcePathsOf(QDir(test::resourcesFolder()).filePath(collection));
        ASSERT_FALSE(paths.isEmpty());
        for (const QString& path : paths)
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
}

TEST(ShippedResources, TheExecutableOpensItsMainWindowAndReadsTheProfileCatalogue)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString binary = test::ploxenUnderOwnPath(home.path());
    ASSERT_FALSE(binary.isEmpty()) << "build the ploxen target first";
    QProcess process;
    QByteArray log;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] { log += process.readAllStandardError(); });
    process.setProcessEnvironment(test::isolatedPloxenEnvironment(home.path()));
    process.start(binary, QStringList());
    ASSERT_TRUE(process.waitForStarted(10000));
    // A first launch reveals the main window, which pulls in every page and control it imports.
    const bool shown = test::waitUntil([&] { return log.contains("Settings window shown") || log.contains("could not be made"); }, 60s);
    process.terminate();
    if (!process.waitForFinished(15000))
        process.kill();
    log += process.readAllStandardError();
    const std::string text = log.toStdString();
    ASSERT_TRUE(shown) << text;
    EXPECT_TRUE(log.contains("Settings window shown")) << text;
    EXPECT_FALSE(log.contains("could not be made")) << text;
    // The catalogue is read at start; any line of its own is a fallback to the compiled profiles.
    EXPECT_FALSE(log.contains("[DictationContextProfileCatalog]")) << text;
}

}  // namespace
