// ploxen-searchfs: the walk behind the local file search. It visits only the folders it is given,
// breadth first, never enters a hidden folder, never follows or reports a symbolic link, and
// prints the full path of each entry whose name holds the search word, one a line. It stops at
// its match budget, after a fixed number of visited entries, or at its deadline, whichever comes
// first; a partial list is still a success.
//
//   ploxen-searchfs -v VOLUME [-i] [-p] -m BUDGET (-f|-d) [-t MILLISECONDS] WORD ROOT...
//
// -i and -p (any case, anywhere in the name) are how it always matches; -v names the volume the
// roots lie on. Names and the word are compared in lower case without diacritics.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <deque>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long kMaxVisited = 500000;
constexpr qint64 kDefaultDeadlineMs = 10000;

QString folded(const QString& text)
{
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out;
}

int usage(const char* problem)
{
    std::fprintf(stderr, "ploxen-searchfs: %s\nusage: ploxen-searchfs -v VOLUME [-i] [-p] -m BUDGET (-f|-d) [-t MS] WORD ROOT...\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    long budget = -1;
    bool filesOnly = false;
    bool directoriesOnly = false;
    qint64 deadlineMs = kDefaultDeadlineMs;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-v") || argument == QLatin1String("-m") || argument == QLatin1String("-t")) {
            if (i + 1 >= arguments.size())
                return usage("an option lacks its value");
            bool ok = true;
            const QString value = arguments.at(++i);
            if (argument == QLatin1String("-m"))
                budget = value.toLong(&ok);
            else if (argument == QLatin1String("-t"))
                deadlineMs = value.toLongLong(&ok);
            if (!ok)
                return usage("a number is not a number");
        } else if (argument == QLatin1String("-f")) {
            filesOnly = true;
        } else if (argument == QLatin1String("-d")) {
            directoriesOnly = true;
        } else if (argument == QLatin1String("-i") || argument == QLatin1String("-p")) {
        } else {
            positional.append(argument);
        }
    }
    if (budget <= 0)
        return usage("the match budget (-m) must be above zero");
    if (positional.size() < 2)
        return usage("a search word and at least one folder are needed");
    const QString word = folded(positional.first());

    QElapsedTimer clock;
    clock.start();
    std::deque<std::string> folders;
    for (const QString& root : positional.mid(1)) {
        struct stat info {};
        const QByteArray path = QFile::encodeName(root);
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            folders.emplace_back(path.constData());
    }
    long found = 0;
    long visited = 0;
    while (!folders.empty() && found < budget && visited < kMaxVisited && clock.elapsed() < deadlineMs) {
        const std::string folder = std::move(folders.front());
        folders.pop_front();
        DIR* directory = ::opendir(folder.c_str());
        if (!directory)
            continue;
        const int descriptor = ::dirfd(directory);
        while (const dirent* entry = ::readdir(directory)) {
            const char* name = entry->d_name;
            if (name[0] == '.')
                continue;  // ".", ".." and hidden entries alike
            if (++visited >= kMaxVisited || found >= budget)
                break;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
            }
            if (type == DT_LNK)
                continue;
            const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
            const bool isDirectory = type == DT_DIR;
            if (isDirectory)
                folders.push_back(path);
            if ((filesOnly && isDirectory) || (directoriesOnly && !isDirectory))
                continue;
            if (!folded(QFile::decodeName(name)).contains(word))
                continue;
            std::fputs(path.c_str(), stdout);
            std::fputc('\n', stdout);
            ++found;
        }
        ::closedir(directory);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
