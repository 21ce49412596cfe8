/*
 * Reads a document's text up to a byte limit and picks unused names for files derived from it. The
 * extension decides how a file is read: PDFs go to the PDF reader, listed text types are decoded
 * as UTF-8, and others give no text. The naming functions only compute a path and create nothing,
 * so a name is free just at the moment of the check. The label function turns a request into the
 * short phrase that outputDestination can put in a file name.
 */
#include "agent/TuskelFileContent.h"

#include "agent/TuskelFolderResolver.h"
#include "platform/FileOps.h"
#include "platform/PdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <array>

namespace ploxen::TuskelFileContent {

namespace {

// The number goes after the suffix: for "report.pdf" and " copy" the tries are "report copy.pdf",
// then "report copy 2.pdf", "report copy 3.pdf" and so on, without an upper limit.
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

bool isReadableText(const QString& path)
{
    static const QSet<QString> kTextExtensions{
        QStringLiteral("txt"),  QStringLiteral("md"),   QStringLiteral("markdown"), QStringLiteral("csv"),
        QStringLiteral("tsv"),  QStringLiteral("json"), QStringLiteral("yaml"),     QStringLiteral("yml"),
        QStringLiteral("log"),  QStringLiteral("rtf"),  QStringLiteral("html"),     QStringLiteral("htm"),
        QStringLiteral("xml"),  QStringLiteral("tex"),  QStringLiteral("srt"),      QStringLiteral("vtt"),
        QStringLiteral("swift"), QStringLiteral("py"),  QStringLiteral("js"),       QStringLiteral("ts"),
        QStringLiteral("go"),   QStringLiteral("rb"),   QStringLiteral("java"),     QStringLiteral("kt"),
        QStringLiteral("c"),    QStringLiteral("h"),    QStringLiteral("cpp"),      QStringLiteral("sh")};
    return kTextExtensions.contains(TuskelFolderResolver::pathExtension(QFileInfo(path).fileName()).toLower());
}

std::optional<QString> read(const QString& path, qint64 maxBytes)
{
    // PDFs must branch off before the text check, because pdf is not in that set and would be
    // turned away.
    if (TuskelFolderResolver::pathExtension(QFileInfo(path).fileName()).toLower() == QLatin1String("pdf"))
        return PdfText::read(path, maxBytes);
    if (!isReadableText(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the limit is read, never the whole of a large file.
    QByteArray bytes = file.read(maxBytes);
    // A full buffer alone does not prove a cut, since the file may be exactly that long; atEnd
    // tells the two apart.
    if (bytes.size() == maxBytes && !file.atEnd()) {
        // A character the limit cut in two is left out rather than failing the whole read.
        qsizetype start = bytes.size() - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, at most three, as a
        // UTF-8 character has no more.
        while (start > 0 && bytes.size() - start < 4 && (uchar(bytes.at(start)) & 0xC0) == 0x80)
            --start;
        const uchar lead = uchar(bytes.at(start));
        const qsizetype width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // With a limit of 5, "abcdé" arrives as a, b, c, d, 0xC3. The lead 0xC3 needs 2 bytes but
        // 1 is there, so the text ends after d. A complete last character is kept.
        if (bytes.size() - start < width)
            bytes.truncate(start);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // One invalid sequence refuses the whole text, so a file in another encoding gives nothing
    // instead of garbled characters. An empty file is not a failure and gives an empty text.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString copyDestination(const QString& file) { return firstFreeName(file, QStringLiteral(" copy")); }

QString backupDestination(const QString& file) { return firstFreeName(file, QStringLiteral(" (backup)")); }

QString outputDestination(const QString& file, const QString& label)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    // A slash in the label would be taken for a folder, so it becomes a hyphen. "report.pdf" with
    // "key points" gives "report - key points.md".
    const QString base = TuskelFolderResolver::withoutPathExtension(info.fileName()) + QStringLiteral(" - ")
                         + QString(label).replace(QLatin1Char('/'), QLatin1Char('-'));
    QString candidate = folder + base + QStringLiteral(".md");
    for (int n = 2; FileOps::exists(candidate); ++n)
        candidate = folder + base + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".md");
    return candidate;
}

QString label(const QString& utterance)
{
    // The order decides when several words occur: "Translate the key points" gives "key points",
    // as that row comes before translation. Entries are word stems matched anywhere in the
    // lowercased text, so "translat" covers translate and translation.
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
