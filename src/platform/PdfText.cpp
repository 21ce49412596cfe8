/*
 * Reads a PDF's text and details through a separate library that is loaded on first use. Both
 * readers check the path, look up an exported function by name and treat a missing library, a
 * missing function and a failed read alike, as no result. The text is cut by its UTF-8 size
 * although the string itself is UTF-16.
 */
#include "platform/PdfText.h"

#include "platform/Log.h"
#include "platform/OnDemandLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ploxen::PdfText {

namespace {

// The reader's library beside the executable, else where the build put it. Loaded with the first
// document and kept: poppler's global state lives until the process ends.
const OnDemandLibrary::Lease& pdfReader()
{
    static OnDemandLibrary library({QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libploxen_pdf.so")),
                                    QStringLiteral(PLOXEN_PDF_LIBRARY)});
    // The initialiser runs once, so a failed load is kept as an empty lease: it is logged a single
    // time and not tried again in this process.
    static const OnDemandLibrary::Lease reader = [] {
        OnDemandLibrary::Lease lease = library.acquire();
        if (!lease)
            LogLine("[PdfText]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("PDF reading unavailable: its library could not be loaded"))
                .kv(QStringLiteral("reason"), library.errorString());
        return lease;
    }();
    return reader;
}

}  // namespace

QString cutToUtf8Bytes(const QString& text, qint64 maxBytes)
{
    qint64 bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char32_t code = text.at(end).isHighSurrogate() && end + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
                                  : char32_t(text.at(end).unicode());
        // For "a", a euro sign and an emoji the widths are 1, 3 and 4. With a limit of 7, the loop
        // stops at 4 bytes and keeps the first two characters.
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
    // Checked first, so a wrong path does not load the library.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // The lookup goes by name alone and cannot check types, so this signature must match the
    // library's exported function exactly.
    const auto readPages = pdfReader().function<bool(const QString&, qint64, QStringList*)>("ploxenPdfPages");
    QStringList pages;
    if (!readPages || !readPages(path, maxBytes, &pages))
        return std::nullopt;
    const QString joined = pages.join(QStringLiteral("\n\n")).trimmed();
    if (joined.isEmpty())
        return std::nullopt;
    // The blank lines put between pages take up bytes too, so the limit is applied again to the
    // joined text.
    return cutToUtf8Bytes(joined, maxBytes);
}

std::optional<Info> info(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const auto readInfo = pdfReader().function<bool(const QString&, QString*, QString*)>("ploxenPdfInfo");
    Info read;
    if (!readInfo || !readInfo(path, &read.title, &read.subject))
        return std::nullopt;
    return read;
}

}  // namespace ploxen::PdfText
