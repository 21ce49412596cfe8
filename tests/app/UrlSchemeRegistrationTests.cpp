// The desktop entry, icon and mimeapps.list lines that make the desktop hand Ploxen its URLs,
// written into a temporary home.

#include "app/UrlSchemeRegistration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

struct Home {
    QTemporaryDir dir;
    UrlSchemeRegistration::Folders folders{dir.filePath(QStringLiteral("data/applications")), dir.filePath(QStringLiteral("data/icons")),
                                           dir.filePath(QStringLiteral("config/mimeapps.list"))};
};

// A fresh home: the entry opens both schemes' URLs with this program, passing the URL; its icon
// is a square picture; mimeapps.list makes the entry the schemes' handler. A second install
// writes nothing.
TEST(UrlSchemeRegistration, AFreshHomeGetsTheEntryItsIconAndTheDefaultHandlers)
{
    Home home;
    ASSERT_TRUE(home.dir.isValid());
    const UrlSchemeRegistration registration(home.folders, QStringLiteral("/opt/Ploxen/bin/ploxen"));
    ASSERT_TRUE(registration.install());

    const QByteArray entry = readAll(registration.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=/opt/Ploxen/bin/ploxen %u\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/ploxen;x-scheme-handler/tuskel;\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=ploxen\n"));
    EXPECT_EQ(registration.entryPath(), home.folders.applications + QStringLiteral("/ploxen.desktop"));

    const QImage icon(registration.iconPath());
    ASSERT_FALSE(icon.isNull()) << registration.iconPath().toStdString();
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_TRUE(registration.iconPath().startsWith(home.folders.icons + QStringLiteral("/hicolor/")));

    EXPECT_EQ(readAll(home.folders.mimeappsList),
              QByteArray("[Default Applications]\nx-scheme-handler/ploxen=ploxen.desktop\nx-scheme-handler/tuskel=ploxen.desktop\n"));

    const QDateTime written = QFileInfo(registration.entryPath()).lastModified();
    const QDateTime listWritten = QFileInfo(home.folders.mimeappsList).lastModified();
    ASSERT_TRUE(registration.install());
    EXPECT_EQ(QFileInfo(registration.entryPath()).lastModified(), written);
    EXPECT_EQ(QFileInfo(home.folders.mimeappsList).lastModified(), listWritten);
    // Nothing but the files themselves is left in the folders (no temporary copies).
    EXPECT_EQ(QDir(home.folders.applications).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ploxen.desktop")});
}

// The user's mimeapps.list keeps every line it had, a scheme the user gave another program keeps
// it, and a missing one is added to the group that is there.
TEST(UrlSchemeRegistration, TheUsersMimeappsListKeepsItsLinesAndTheirOwnHandler)
{
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"another group only", "[Added Associations]\ntext/plain=gedit.desktop\n",
         "[Added Associations]\ntext/plain=gedit.desktop\n\n[Default Applications]\nx-scheme-handler/ploxen=ploxen.desktop\n"
         "x-scheme-handler/tuskel=ploxen.desktop\n"},
        {"defaults then another group",
         "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\ntext/plain=gedit.desktop\n",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/ploxen=ploxen.desktop\n"
         "x-scheme-handler/tuskel=ploxen.desktop\n\n[Added Associations]\ntext/plain=gedit.desktop\n"},
        {"the user's own handler for one scheme", "[Default Applications]\nx-scheme-handler/tuskel=other.desktop\n",
         "[Default Applications]\nx-scheme-handler/tuskel=other.desktop\nx-scheme-handler/ploxen=ploxen.desktop\n"},
        {"no last line break", "[Default Applications]\ntext/html=firefox.desktop",
         "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/ploxen=ploxen.desktop\n"
         "x-scheme-handler/tuskel=ploxen.desktop\n"},
        {"both handled already", "# mine\n[Default Applications]\nx-scheme-handler/ploxen=ploxen.desktop\nx-scheme-handler/tuskel=x.desktop",
         "# mine\n[Default Applications]\nx-scheme-handler/ploxen=ploxen.desktop\nx-scheme-handler/tuskel=x.desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        ASSERT_TRUE(writeAll(home.folders.mimeappsList, c.before));
        ASSERT_TRUE(UrlSchemeRegistration(home.folders, QStringLiteral("/usr/bin/ploxen")).install());
        EXPECT_EQ(readAll(home.folders.mimeappsList), c.after);
    }
}

// A program path with spaces is quoted for the Exec key; one that cannot be written there (a
// line break) installs nothing and says why.
TEST(UrlSchemeRegistration, TheProgramPathIsQuotedOrRefused)
{
    EXPECT_TRUE(UrlSchemeRegistration::desktopEntry(QStringLiteral("/home/ada/My Apps/ploxen")).contains("\nExec=\"/home/ada/My Apps/ploxen\" %u\n"));
    Home home;
    const auto refused = UrlSchemeRegistration(home.folders, QStringLiteral("/tmp/a\nb")).install();
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_FALSE(QFile::exists(home.folders.mimeappsList));
    EXPECT_FALSE(QFile::exists(home.folders.applications + QStringLiteral("/ploxen.desktop")));
}

}  // namespace
