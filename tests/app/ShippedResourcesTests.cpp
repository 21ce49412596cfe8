// What the shipped program carries: every file of every resource collection under resources/ is in
// the core library, and the real executable (linked as scripts/run links it) opens its main window
// and reads the dictation profile catalogue from its resources instead of logging a fallback. Every
// text a user reads or a model is told names the application Ploxen, and what a model is told
// claims nothing that only a Mac has.

#include "agent/AgentRequest.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "assistant/AnswerRouter.h"
#include "assistant/AssistantReplyLadder.h"
#include "commands/GeneralAssistantRequestJob.h"
#include "commands/TuskelIntentRouter.h"
#include "support/BuildPaths.h"
#include "support/DesktopWords.h"
#include "support/EventLoop.h"
#include "support/RealExecutable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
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

// The old name as a word, or opening a log line's tag ("[Tuskel]", "[TuskelLocalAPI]",
// "[tuskel-agent]"). What keeps it shows it in its own form and never matches: keys, folders and
// schemes in lower case ("tuskel-agent", "com.tuskel...", "tuskel:"), identifiers that run on
// ("TuskelIntentRouter"), environment variables ("TUSKEL_QA_..."); the texts below keep it by name.
const QRegularExpression kOldName(QStringLiteral(R"((?<!\w)(?:Tuskel|TUSKEL)(?!\w)|\[[Tt]uskel[\w-]*\])"));
const QStringList kKeptOldNames{
    QStringLiteral("/Documents/Tuskel Notes"),  // the notes folder already on users' disks
    // The dictation clean-up tells the model the former name is a confusion to write as Ploxen.
    QStringLiteral("confusions such as \"Tuskel\", "),
    QStringLiteral("Preserve literal \"Tuskel\" in code"),
};

// "file:line: text" for each line of the text files under `folder` that names the old name.
QStringList linesNamingTheOldName(const QString& folder)
{
    static const QStringList kinds{"*.cpp", "*.h", "*.qml", "*.js", "*.html", "*.json", "*.md"};
    QStringList found;
    QDirIterator files(folder, kinds, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            for (const QString& kept : kKeptOldNames)
                line.remove(kept);
            if (line.contains(kOldName))
                found << QDir(folder).relativeFilePath(file.fileName()) + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ")
                             + lines[i].trimmed();
        }
    }
    return found;
}

TEST(ShippedResources, EveryTextAUserReadsOrAModelIsToldNamesTheApplicationPloxen)
{
    // The sources of every text: the C++ texts and prompts, the views, the agent runtime's program
    // and its prompt, the summary workspace's page.
    const QString sources = QDir::cleanPath(test::resourcesFolder() + QStringLiteral("/../src"));
    ASSERT_TRUE(QDir(sources).exists()) << sources.toStdString();
    const QStringList found = linesNamingTheOldName(sources) + linesNamingTheOldName(test::resourcesFolder());
    EXPECT_TRUE(found.isEmpty()) << found.size() << " line(s):\n" << found.join(QLatin1Char('\n')).toStdString();
}

// What the views say in their own words (titles, texts, hints, accessible names) names this
// desktop's things, never another desktop's programs, maps or settings.
TEST(ShippedResources, EveryViewsOwnTextNamesThisDesktopsThings)
{
    static const QRegularExpression shownText(
        QStringLiteral(R"re(\b(?:title|text|subtitle|label|placeholderText|Accessible\.name|Accessible\.description|hint|message|caption)\s*:\s*"([^"]*)")re"));
    static const QRegularExpression otherPlayers(QStringLiteral(R"(\bMusic and Spotify\b|\(Chrome\))"));
    const QString views = QDir::cleanPath(test::resourcesFolder() + QStringLiteral("/../src/ui/qml"));
    QStringList found;
    QDirIterator files(views, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // A text whose trigger key is put in by name as it is shown says this desktop's key.
            if (line.contains(QStringLiteral(".replace(\"Fn\", ")))
                continue;
            for (QRegularExpressionMatchIterator it = shownText.globalMatch(line); it.hasNext();) {
                const QString text = it.next().captured(1);
                if (test::otherDesktopWord(text) || text.contains(otherPlayers))
                    found << QFileInfo(file.fileName()).fileName() + QStringLiteral(": ") + text;
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(ShippedResources, WhatAModelIsToldClaimsNothingOnlyAMacHas)
{
    const QDate day(2027, 1, 4);
    QStringList told{
        TuskelIntentRouter::systemPrompt(),
        TuskelIntentRouter::userPrompt(QStringLiteral("rename this to report"), true, QStringLiteral("Firefox")),
        TuskelIntentRouter::userPrompt(QStringLiteral("find my invoices"), false, std::nullopt),
        AssistantReplyLadder::systemPrompt(QString(), QString(), std::nullopt),
        AnswerRouter::kSystemPrompt,
    };
    for (GeneralAssistantRequestKind kind : {GeneralAssistantRequestKind::rewrite, GeneralAssistantRequestKind::answer,
                                             GeneralAssistantRequestKind::generate})
        told << GeneralAssistantRequestJob::systemPrompt(kind, day);
    // The voice plans the agent runtime is handed, examples and folders included.
    for (const QString& command : {QStringLiteral("open the terminal"), QStringLiteral("show the terminal in finder"),
                                   QStringLiteral("find the pdf in my applications folder")}) {
        const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(command);
        ASSERT_TRUE(plan) << command.toStdString();
        told << QString::fromUtf8(QJsonDocument(AgentRequest::voicePlanJSON(*plan)).toJson());
    }
    // Beside another desktop's words: its applications folder and the applications only it has.
    static const QRegularExpression macApplications(QStringLiteral(R"(\b(?:Safari|Xcode)\b|/Applications\b)"));
    for (const QString& text : told) {
        EXPECT_EQ(test::otherDesktopWord(text), std::nullopt) << text.toStdString();
        EXPECT_FALSE(text.contains(macApplications)) << text.toStdString();
        EXPECT_FALSE(text.contains(kOldName)) << text.toStdString();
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
