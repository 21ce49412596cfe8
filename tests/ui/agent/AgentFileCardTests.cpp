// The agent's file rows: badge and detail texts, Open only for paths that cannot run anything
// (others are revealed), and the preview's selection shared by one answer's rows.

#include "ui/agent/AgentFileCard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QString agentFileCardWrite(const QDir& dir, const char* name, QFileDevice::Permissions permissions)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho hi\n");
    file.close();
    EXPECT_TRUE(file.setPermissions(permissions));
    return path;
}

}  // namespace

TEST(AgentFileCard, OnlyPathsThatCannotRunOpenTheRestAreRevealed)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString report = agentFileCardWrite(dir, "report.txt", readable);
    const QString script = agentFileCardWrite(dir, "run.sh", readable | QFileDevice::ExeOwner);
    const QString launcher = agentFileCardWrite(dir, "app.desktop", readable);
    const QString link = dir.filePath(QStringLiteral("link-to-script"));
    ASSERT_TRUE(QFile::link(script, link));

    struct AgentFileOpenCase {
        QString path;
        AgentFileCard::OpenOutcome outcome;
    };
    using O = AgentFileCard::OpenOutcome;
    const AgentFileOpenCase cases[] = {
        {report, O::opened},
        {temp.path(), O::opened},
        {script, O::revealed},
        {launcher, O::revealed},
        {link, O::revealed},
        {QStringLiteral("report.txt"), O::revealed},
        {dir.filePath(QStringLiteral("missing.txt")), O::revealed},
        {QString(), O::revealed},
    };
    for (const AgentFileOpenCase& c : cases) {
        QList<QUrl> opened;
        QStringList revealed;
        const O outcome = AgentFileCard::open(c.path, [&](const QUrl& url) { opened << url; return true; },
                                              [&](const QString& path) { revealed << path; });
        EXPECT_EQ(outcome, c.outcome) << c.path.toStdString();
        if (c.outcome == O::opened) {
            EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(c.path)});
            EXPECT_TRUE(revealed.isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.path.toStdString();
            EXPECT_EQ(revealed, QStringList{c.path});
        }
    }
}

TEST(AgentFileCard, BadgeAndDetails)
{
    EXPECT_EQ(AgentFileCard::kindLabel(AssistantAgentFileEntryKind::folder), QStringLiteral("Folder"));
    EXPECT_EQ(AgentFileCard::kindLabel(AssistantAgentFileEntryKind::file), QStringLiteral("File"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Date now(1000000);
    EXPECT_TRUE(AgentFileCard::detailTexts(std::nullopt, std::nullopt, now, english).isEmpty());
    EXPECT_EQ(AgentFileCard::detailTexts(1234567, std::nullopt, now, english), QStringList{"1.2 MB"});
    const QStringList both = AgentFileCard::detailTexts(2000, Date(now.secondsSinceReferenceDate() - 7200), now, english);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0], QStringLiteral("2 KB"));
    EXPECT_EQ(both[1], QStringLiteral("2 hr. ago"));
}

TEST(AgentFileCard, SizeReadsAsTheFileManagerShowsIt)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Date now(1000000);
    const std::vector<std::pair<qint64, const char*>> cases = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {11, "11 bytes"},
        {999, "999 bytes"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'250'000'000, "1.25 GB"},
        {2'500'000'000'000, "2.5 TB"},
        {3'210'000'000'000'000, "3.21 PB"},
        {std::numeric_limits<qint64>::max(), "9.22 EB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(AgentFileCard::detailTexts(bytes, std::nullopt, now, english), QStringList{QString::fromUtf8(expected)}) << bytes;
    EXPECT_EQ(AgentFileCard::detailTexts(1'500'000, std::nullopt, now, QLocale(QLocale::German, QLocale::Germany)),
              QStringList{QStringLiteral("1,5 MB")});
}

TEST(AgentFileCard, PreviewSelectionBelongsToTheAnswerThatMadeIt)
{
    AgentFilePreviewSelection selection;
    selection.activate({}, QStringLiteral("/a/one.png"));
    EXPECT_EQ(selection.previewUrls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a/one.png"))});

    selection.activate({QStringLiteral("/a/x"), QStringLiteral("/a/y"), QStringLiteral("/a/y")}, QStringLiteral("/a/y"));
    EXPECT_EQ(selection.previewUrls().size(), 3);
    EXPECT_EQ(selection.startIndex(), 1);

    selection.clear(QStringLiteral("/other/answer"));
    EXPECT_EQ(selection.previewUrls().size(), 3);
    selection.clear(QStringLiteral("/a/y"));
    EXPECT_TRUE(selection.previewUrls().isEmpty());
    EXPECT_FALSE(selection.selectedUrl());

    selection.activate({QStringLiteral("/a/x")}, QStringLiteral("/b/z"));
    EXPECT_FALSE(selection.startIndex());
    selection.clear();
    EXPECT_TRUE(selection.previewUrls().isEmpty());
}
