#include "agent/TuskelFileContent.h"

#include "agent/TuskelFolderResolver.h"
#include "platform/FileOps.h"

#include <QFileInfo>

#include <array>

namespace ploxen::TuskelFileContent {

namespace {

QString firstFreeName(const QString& file, const QString& suffix)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString extension = TuskelFolderResolver::pathExtension(info.fileName());
    const QString base = TuskelFolderResolver::withoutPathExtension(info.fileName());
    const QString dotted = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    QString candidate = folder + base + suffix + dotted;
    for (int n = 2; FileOps::exists(candidate); ++n)
        candidate = folder + base + suffix + QLatin1Char(' ') + QString::number(n) + dotted;
    return candidate;
}

}  // namespace

QString copyDestination(const QString& file) { return firstFreeName(file, QStringLiteral(" copy")); }

QString backupDestination(const QString& file) { return firstFreeName(file, QStringLiteral(" (backup)")); }

QString outputDestination(const QString& file, const QString& label)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString base = TuskelFolderResolver::withoutPathExtension(info.fileName()) + QStringLiteral(" - ")
                         + QString(label).replace(QLatin1Char('/'), QLatin1Char('-'));
    QString candidate = folder + base + QStringLiteral(".md");
    for (int n = 2; FileOps::exists(candidate); ++n)
        candidate = folder + base + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".md");
    return candidate;
}

QString label(const QString& utterance)
{
    static const std::array<std::pair<const char*, const char*>, 4> kLabels{{
        {"action point|action item|aktionspunkt", "action points"},
        {"outline|gliederung", "outline"},
        {"key point|bullet|kernpunkt", "key points"},
        {"translat|übersetz|uebersetz", "translation"},
    }};
    const QString lower = utterance.toLower();
    for (const auto& [texts, result] : kLabels)
        for (const QString& text : QString::fromUtf8(texts).split(QLatin1Char('|')))
            if (lower.contains(text))
                return QString::fromUtf8(result);
    return QStringLiteral("summary");
}

}  // namespace ploxen::TuskelFileContent
