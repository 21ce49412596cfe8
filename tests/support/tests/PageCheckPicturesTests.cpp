// The page checks' pictures: a passing check leaves none behind in the temporary folder, a failing
// one keeps its own pictures and says where. The cases run in a child of this binary, which
// writes pictures as a page check does and passes or fails as asked.

#include "support/PageCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

const char* const kChildVariable = "PLOXEN_PICTURES_CHILD";

void writePicture(const QString& name)
{
    QFile picture(test::PageCheck::picturePath(name));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
}

TEST(PageCheckPicturesInChild, WritesTwoPicturesAndPasses)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by PageCheckPictures in a child";
    writePicture(QStringLiteral("passing-1.png"));
    writePicture(QStringLiteral("passing-2.png"));
}

TEST(PageCheckPicturesInChild, WritesAPictureAndFailsWhenAsked)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by PageCheckPictures in a child";
    writePicture(QStringLiteral("failing.png"));
    if (qEnvironmentVariable(kChildVariable) == QLatin1String("fail"))
        ADD_FAILURE() << "failing as asked";
}

struct PicturesCase {
    const char* name;
    const char* child;      // what the failing case does
    bool namedFolder;       // the user named the folder
    QStringList kept;       // the pictures left, sorted; empty: no folder left at all
    bool saysWhere;
};

void PrintTo(const PicturesCase& row, std::ostream* out)
{
    *out << row.name;
}

class PageCheckPictures : public testing::TestWithParam<PicturesCase> {};

TEST_P(PageCheckPictures, APassingCheckLeavesNoneAndAFailingOneKeepsItsOwn)
{
    const PicturesCase& row = GetParam();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_FILTER"));
    environment.remove(QStringLiteral("PLOXEN_TEST_SHARD"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(row.child));
    const QString named = QDir(temporary.path()).filePath(QStringLiteral("chosen"));
    if (row.namedFolder)
        environment.insert(QStringLiteral("PLOXEN_TEST_SCREENSHOTS"), named);
    else
        environment.remove(QStringLiteral("PLOXEN_TEST_SCREENSHOTS"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PageCheckPicturesInChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode() != 0, QLatin1String(row.child) == QLatin1String("fail")) << output.toStdString();

    const QStringList folders = QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (row.kept.isEmpty()) {
        EXPECT_TRUE(folders.isEmpty()) << folders.join(QLatin1Char(' ')).toStdString() << "\n" << output.toStdString();
    } else {
        ASSERT_EQ(folders.size(), 1) << output.toStdString();
        const QDir folder(QDir(temporary.path()).filePath(folders.first()));
        EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), row.kept);
        EXPECT_EQ(output.contains(QStringLiteral("pictures of failed checks kept in ") + folder.path()), row.saysWhere)
            << output.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, PageCheckPictures,
    testing::Values(PicturesCase{"AllPass", "pass", false, {}, false},
        PicturesCase{"OneFails", "fail", false, {QStringLiteral("failing.png")}, true},
        PicturesCase{"AChosenFolderKeepsAll", "pass", true,
            {QStringLiteral("failing.png"), QStringLiteral("passing-1.png"), QStringLiteral("passing-2.png")}, false}),
    [](const testing::TestParamInfo<PicturesCase>& info) { return std::string(info.param.name); });

}  // namespace
