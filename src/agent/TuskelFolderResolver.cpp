#include "agent/TuskelFolderResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace ploxen::TuskelFolderResolver {

namespace {

QStringList spokenWords(const QString& utterance)
{
    return utterance.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isDestinationKeyword(const QString& word)
{
    const QString lower = word.toLower();
    return lower == QLatin1String("to") || lower == QLatin1String("into");
}

bool isSourceKeyword(const QString& word)
{
    const QString lower = word.toLower();
    return lower == QLatin1String("from") || lower == QLatin1String("in");
}

std::optional<QString> joinedOrNone(const QStringList& words)
{
    const QString joined = words.join(QLatin1Char(' '));
    return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
}

QString expandTilde(const QString& path, const QString& home)
{
    if (path == QLatin1String("~"))
        return home;
    if (path.startsWith(QLatin1String("~/")))
        return home + path.mid(1);
    return path;
}

}  // namespace

QString pathExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1 || fileName.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    return fileName.mid(dot + 1);
}

QString withoutPathExtension(const QString& fileName)
{
    const QString extension = pathExtension(fileName);
    return extension.isEmpty() ? fileName : fileName.left(fileName.size() - extension.size() - 1);
}

QStringList standardRoots(const QString& home)
{
    return {home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents"), home + QStringLiteral("/Downloads"), home};
}

std::optional<QString> resolve(const QString& named, const std::optional<QStringList>& roots, const QString& home)
{
    const QString trimmed = named.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('~'))) {
        const QString path = QDir::cleanPath(expandTilde(trimmed, home));
        if (QFileInfo(path).isDir())
            return path;
    }
    const QString lower = trimmed.toLower();
    static const std::array<std::pair<const char*, const char*>, 5> kWellKnown{{
        {"desktop", "/Desktop"}, {"documents", "/Documents"}, {"downloads", "/Downloads"}, {"home", ""}, {"home folder", ""}}};
    for (const auto& [name, suffix] : kWellKnown) {
        if (lower == QLatin1String(name)) {
            const QString folder = home + QString::fromLatin1(suffix);
            if (QFileInfo::exists(folder))
                return folder;
        }
    }
    QStringList candidates{lower};
    QString reduced = lower;
    reduced.replace(QStringLiteral(" folder"), QString());
    reduced.replace(QStringLiteral(" directory"), QString());
    reduced = reduced.trimmed();
    if (!reduced.isEmpty() && reduced != lower)
        candidates.append(reduced);
    for (const QString& root : roots.value_or(standardRoots(home))) {
        const QFileInfoList children = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo& child : children)
            if (child.isDir() && candidates.contains(child.fileName().toLower()))
                return child.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QString> extractDestinationName(const QString& utterance)
{
    const QStringList words = spokenWords(utterance);
    for (qsizetype i = words.size() - 1; i >= 0; --i)
        if (isDestinationKeyword(words.at(i)))
            return joinedOrNone(words.mid(i + 1));
    return std::nullopt;
}

std::optional<QString> extractSourceName(const QString& utterance)
{
    const QStringList words = spokenWords(utterance);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!isSourceKeyword(words.at(i)))
            continue;
        QStringList after = words.mid(i + 1);
        const auto end = std::find_if(after.begin(), after.end(), isDestinationKeyword);
        after.erase(end, after.end());
        return joinedOrNone(after);
    }
    return std::nullopt;
}

QStringList inferFileExtensions(const QString& utterance)
{
    static const std::array<std::pair<const char*, const char*>, 11> kFileTypeWords{{
        {"pdf", "pdf"},
        {"screenshot", "png"},
        {"image", "png jpg jpeg heic gif"},
        {"photo", "jpg jpeg heic png"},
        {"docx", "docx"},
        {"doc", "doc docx"},
        {"markdown", "md markdown"},
        {"md", "md markdown"},
        {"txt", "txt"},
        {"csv", "csv"},
        {"json", "json"},
    }};
    const QString lower = utterance.toLower();
    for (const auto& [word, extensions] : kFileTypeWords) {
        const QRegularExpression pattern(QStringLiteral("\\b%1s?\\b").arg(QString::fromLatin1(word)));
        if (pattern.match(lower).hasMatch())
            return QString::fromLatin1(extensions).split(QLatin1Char(' '));
    }
    return {};
}

std::optional<QString> renameDestination(const QString& file, const QString& newNameRaw)
{
    QString name = newNameRaw.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    const QString fileExtension = pathExtension(info.fileName());
    if (!fileExtension.isEmpty()) {
        const QString newExtension = pathExtension(name);
        if (newExtension.compare(fileExtension, Qt::CaseInsensitive) != 0)
            name = withoutPathExtension(name) + QLatin1Char('.') + fileExtension;
    }
    return info.absolutePath() + QLatin1Char('/') + name;
}

QStringList listFiles(const QString& folder, const QStringList& extensions)
{
    QStringList wanted;
    for (const QString& extension : extensions)
        wanted.append(extension.toLower());
    QStringList files;
    const QFileInfoList children = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& child : children) {
        if (child.isDir() || !child.exists())
            continue;
        if (!wanted.isEmpty() && !wanted.contains(pathExtension(child.fileName()).toLower()))
            continue;
        files.append(child.absoluteFilePath());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ploxen::TuskelFolderResolver
