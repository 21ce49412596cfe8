#include "platform/PdfText.h"

#include <poppler-qt6.h>

#include <QFileInfo>

namespace ploxen::PdfText {

QString cutToUtf8Bytes(const QString& text, qint64 maxBytes)
{
    qint64 bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char32_t code = text.at(end).isHighSurrogate() && end + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
                                  : char32_t(text.at(end).unicode());
        const int width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end += code >= 0x10000 ? 2 : 1;
    }
    return text.left(end);
}

std::optional<QString> read(const QString& path, qint64 maxBytes)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return std::nullopt;
    QStringList pages;
    qint64 bytes = 0;
    for (int index = 0; index < document->numPages() && bytes < maxBytes; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        const QString text = page ? page->text(QRectF()).trimmed() : QString();
        if (text.isEmpty())
            continue;
        pages.append(text);
        bytes += text.toUtf8().size() + (pages.size() > 1 ? 2 : 0);
    }
    const QString joined = pages.join(QStringLiteral("\n\n")).trimmed();
    if (joined.isEmpty())
        return std::nullopt;
    return cutToUtf8Bytes(joined, maxBytes);
}

}  // namespace ploxen::PdfText
