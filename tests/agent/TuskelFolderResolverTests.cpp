// The folder resolver over a temporary home: which folder a spoken name finds when several could
// (the roots in their order, a well-known name first, one level deep, files and hidden folders
// never), the files a folder lists in their order, and the path a spoken rename gives.

#include "agent/TuskelFolderResolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace ploxen;

namespace {

struct TemporaryHome {
    QTemporaryDir dir;
    QString home = dir.path();

    QString at(const QString& relative) const { return home + QLatin1Char('/') + relative; }
    void folder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))) << relative.toStdString(); }
    void file(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile made(at(relative));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << relative.toStdString();
        made.write("x");
    }
};

struct ResolveCase {
    const char* what;
    QStringList folders;                  // made under the home, relative
    QStringList files;                    // likewise
    QString named;
    std::optional<QStringList> roots;     // relative to the home; none: the standard roots
    std::optional<QString> found;         // relative to the home ("" the home itself); none: nothing
};

const QStringList kStandard{QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Downloads")};

TEST(TuskelFolderResolver, AFolderNameFindsTheFirstRootsChildAndNothingElse)
{
    const auto with = [](QStringList more) { return kStandard + more; };
    const ResolveCase cases[] = {
        {"Desktop is searched before Documents", with({"Desktop/Invoices", "Documents/invoices"}), {}, "invoices", std::nullopt,
         QStringLiteral("Desktop/Invoices")},
        {"Documents before Downloads", with({"Downloads/Invoices", "Documents/Invoices"}), {}, "Invoices", std::nullopt,
         QStringLiteral("Documents/Invoices")},
        {"Downloads before the home", with({"Invoices", "Downloads/invoices"}), {}, "INVOICES", std::nullopt,
         QStringLiteral("Downloads/invoices")},
        {"the home last", with({"Projects"}), {}, "projects", std::nullopt, QStringLiteral("Projects")},
        {"a file of that name is no folder", with({"Downloads/Invoices"}), {"Documents/invoices"}, "invoices", std::nullopt,
         QStringLiteral("Downloads/Invoices")},
        {"one level deep only", with({"Documents/Work/Invoices"}), {}, "invoices", std::nullopt, std::nullopt},
        {"a hidden folder is never found", with({"Desktop/.hidden"}), {}, ".hidden", std::nullopt, std::nullopt},
        {"a trailing folder word is not part of the name", with({"Documents/Receipts"}), {}, "receipts folder", std::nullopt,
         QStringLiteral("Documents/Receipts")},
        {"words that add the request to the one before are not part of the name", with({"Documents/Receipts"}), {},
         "the receipts folder as well", std::nullopt, QStringLiteral("Documents/Receipts")},
        {"nor is a courtesy after them", with({"Documents/Receipts"}), {}, "Receipts too, for me", std::nullopt,
         QStringLiteral("Documents/Receipts")},
        {"a well-known name with such words", with({}), {}, "my documents as well", std::nullopt, QStringLiteral("Documents")},
        {"a well-known name with another such word", with({}), {}, "Desktop also", std::nullopt, QStringLiteral("Desktop")},
        {"a well-known name before any child of that name", with({"Desktop/Downloads"}), {}, "Downloads", std::nullopt,
         QStringLiteral("Downloads")},
        {"home folder is the home", with({}), {}, "home folder", std::nullopt, QString()},
        {"a path from the home", with({"Projects"}), {}, "  ~/Projects ", std::nullopt, QStringLiteral("Projects")},
        {"a missing path is looked up as a name", with({}), {}, "~/missing", std::nullopt, std::nullopt},
        {"the roots given, in their order", with({"Desktop/Invoices", "Downloads/Invoices", "Documents/Invoices"}), {}, "invoices",
         QStringList{QStringLiteral("Downloads"), QStringLiteral("Documents")}, QStringLiteral("Downloads/Invoices")},
        {"a root that cannot be listed is passed over", with({"Documents/Invoices"}), {}, "invoices",
         QStringList{QStringLiteral("Nowhere"), QStringLiteral("Documents")}, QStringLiteral("Documents/Invoices")},
        {"an empty name finds nothing", with({"Desktop/Invoices"}), {}, "   ", std::nullopt, std::nullopt},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryHome h;
        for (const QString& folder : c.folders)
            h.folder(folder);
        for (const QString& file : c.files)
            h.file(file);
        std::optional<QStringList> roots;
        if (c.roots) {
            roots.emplace();
            for (const QString& root : *c.roots)
                roots->append(h.at(root));
        }
        const std::optional<QString> found = TuskelFolderResolver::resolve(c.named, roots, h.home);
        if (!c.found) {
            EXPECT_EQ(found, std::nullopt);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(QDir::cleanPath(*found), QDir::cleanPath(c.found->isEmpty() ? h.home : h.at(*c.found)));
    }
}

TEST(TuskelFolderResolver, StandardRootsAreDesktopDocumentsDownloadsThenTheHome)
{
    EXPECT_EQ(TuskelFolderResolver::standardRoots(QStringLiteral("/home/sam")),
              (QStringList{QStringLiteral("/home/sam/Desktop"), QStringLiteral("/home/sam/Documents"), QStringLiteral("/home/sam/Downloads"),
                           QStringLiteral("/home/sam")}));
}

// The regular files directly in the folder, filtered by extension in any case, sorted by the
// whole path with capitals first: never a folder, a link to one, a hidden file or a file deeper.
TEST(TuskelFolderResolver, ListsTheFolderFilesOfTheKindsAskedSortedByPath)
{
    TemporaryHome h;
    for (const char* file : {"Box/a.pdf", "Box/B.PDF", "Box/notes.txt", "Box/.hidden.pdf", "Box/inner/deep.pdf", "Box/Z report.Pdf"})
        h.file(QString::fromLatin1(file));
    h.folder(QStringLiteral("Box/folder.pdf"));
    h.folder(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(QFile::link(h.at(QStringLiteral("Elsewhere")), h.at(QStringLiteral("Box/linked.pdf"))));
    const auto in = [&h](QStringList names) {
        for (QString& name : names)
            name = h.at(QStringLiteral("Box/") + name);
        return names;
    };
    const struct {
        QStringList extensions;
        QStringList listed;
    } cases[] = {
        {{QStringLiteral("PDF")}, in({"B.PDF", "Z report.Pdf", "a.pdf"})},
        {{QStringLiteral("pdf"), QStringLiteral("txt")}, in({"B.PDF", "Z report.Pdf", "a.pdf", "notes.txt"})},
        {{}, in({"B.PDF", "Z report.Pdf", "a.pdf", "notes.txt"})},
        {{QStringLiteral("docx")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions.join(u',').toStdString());
        EXPECT_EQ(TuskelFolderResolver::listFiles(h.at(QStringLiteral("Box")), c.extensions), c.listed);
    }
    EXPECT_TRUE(TuskelFolderResolver::listFiles(h.at(QStringLiteral("Missing")), {}).isEmpty());
}

// A spoken new name keeps the file's own extension, as the file spells it.
TEST(TuskelFolderResolver, ARenameKeepsTheFilesExtension)
{
    const struct {
        const char* file;
        const char* said;
        std::optional<QString> becomes;
    } cases[] = {
        {"/d/Report.PDF", "summary", QStringLiteral("/d/summary.PDF")},
        {"/d/Report.PDF", "summary.pdf", QStringLiteral("/d/summary.pdf")},
        {"/d/Report.PDF", "notes.txt", QStringLiteral("/d/notes.PDF")},
        {"/d/Report.PDF", "version 1.2", QStringLiteral("/d/version 1.PDF")},
        {"/d/Report.PDF", "  a/b  ", QStringLiteral("/d/a-b.PDF")},
        {"/d/Report.PDF", "   ", std::nullopt},
        {"/d/Makefile", "build rules.txt", QStringLiteral("/d/build rules.txt")},
        {"/d/Makefile", "build rules", QStringLiteral("/d/build rules")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " to " + c.said);
        EXPECT_EQ(TuskelFolderResolver::renameDestination(QString::fromLatin1(c.file), QString::fromLatin1(c.said)), c.becomes);
    }
}

}  // namespace
