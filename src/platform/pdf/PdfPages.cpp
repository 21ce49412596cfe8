// The PDF reader's own library: poppler and what it loads (NSS, the image codecs, colour
// management) are mapped only once a document is read, never in a process that reads none.

#include <poppler-qt6.h>

#include <QString>
#include <QStringList>

#include <memory>

// The non-blank pages' text, trimmed, until the pages so far hold `maxBytes` bytes of UTF-8.
// False when the file is no PDF or is locked.
extern "C" Q_DECL_EXPORT bool ploxenPdfPages(const QString& path, qint64 maxBytes, QStringList* pages)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return false;
    qint64 bytes = 0;
    for (int index = 0; index < document->numPages() && bytes < maxBytes; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        const QString text = page ? page->text(QRectF()).trimmed() : QString();
        if (text.isEmpty())
            continue;
        pages->append(text);
        bytes += text.toUtf8().size() + (pages->size() > 1 ? 2 : 0);
    }
    return true;
}

// The title and subject the document gives itself in its information dictionary (each empty when
// it gives none). False when the file is no PDF or is locked.
extern "C" Q_DECL_EXPORT bool ploxenPdfInfo(const QString& path, QString* title, QString* subject)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return false;
    *title = document->info(QStringLiteral("Title")).trimmed();
    *subject = document->info(QStringLiteral("Subject")).trimmed();
    return true;
}
