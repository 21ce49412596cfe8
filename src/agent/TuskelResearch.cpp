#include "agent/TuskelResearch.h"

#include "agent/TuskelFolderResolver.h"

#include <QRegularExpression>

#include <array>

namespace ploxen::TuskelResearch {

namespace {

// Where the topic ends and the instruction what to do with it begins.
qsizetype topicEnd(const QString& command)
{
    static const std::array<const char*, 9> kDelimiters{"and write", "and save",     "and create", "and put",   "and make",
                                                        "und schreib", "und speicher", "then write", "then save"};
    const QString lower = command.toLower();
    qsizetype cut = command.size();
    for (const char* delimiter : kDelimiters) {
        const qsizetype at = lower.indexOf(QLatin1String(delimiter));
        if (at >= 0 && at < cut)
            cut = at;
    }
    return cut;
}

}  // namespace

QString extractTopic(const QString& command)
{
    QString topic = command.left(topicEnd(command));
    static const std::array<QRegularExpression, 14> kFillers{
        QRegularExpression(QStringLiteral("(?i)^\\s*research\\s+")),
        QRegularExpression(QStringLiteral("(?i)^\\s*recherchiere?\\s+")),
        QRegularExpression(QStringLiteral("(?i)^\\s*look\\s+up\\s+")),
        QRegularExpression(QStringLiteral("(?i)\\blatest\\s+scientific\\s+papers\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bscientific\\s+papers\\b")),
        QRegularExpression(QStringLiteral("(?i)\\blatest\\s+research\\b")),
        QRegularExpression(QStringLiteral("(?i)\\blatest\\s+papers\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bpapers\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bin\\s+regards?\\s+to\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bwith\\s+regards?\\s+to\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bregarding\\b")),
        QRegularExpression(QStringLiteral("(?i)\\babout\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bon\\s+the\\s+topic\\s+of\\b")),
        QRegularExpression(QStringLiteral("(?i)\\bfor\\s+me\\b")),
    };
    for (const QRegularExpression& filler : kFillers)
        topic.replace(filler, QStringLiteral(" "));
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    topic.replace(kSpaces, QStringLiteral(" "));
    qsizetype begin = 0;
    qsizetype end = topic.size();
    const auto strippable = [](QChar c) { return c.isSpace() || c.isPunct(); };
    while (begin < end && strippable(topic.at(begin)))
        ++begin;
    while (end > begin && strippable(topic.at(end - 1)))
        --end;
    return topic.mid(begin, end - begin);
}

QString destinationFolder(const QString& command, const QString& home)
{
    // The folder words count in the instruction after the topic only: "the Panama documents" is
    // a topic, not a folder. A command without an instruction is read whole.
    const qsizetype cut = topicEnd(command);
    const QString lower = (cut < command.size() ? command.mid(cut) : command).toLower();
    if (lower.contains(QLatin1String("documents")) || lower.contains(QLatin1String("dokumente")))
        return home + QStringLiteral("/Documents");
    if (lower.contains(QLatin1String("downloads")))
        return home + QStringLiteral("/Downloads");
    if (lower.contains(QLatin1String("desktop")) || lower.contains(QLatin1String("schreibtisch")))
        return home + QStringLiteral("/Desktop");
    if (const std::optional<QString> named = TuskelFolderResolver::extractDestinationName(command))
        if (const std::optional<QString> folder = TuskelFolderResolver::resolve(*named, std::nullopt, home))
            return *folder;
    return home + QStringLiteral("/Desktop");
}

}  // namespace ploxen::TuskelResearch
