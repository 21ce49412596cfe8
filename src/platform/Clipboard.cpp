#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace ploxen {

namespace {
const QString kPlainText = QStringLiteral("text/plain");
// Qt's in-process image format holds a QImage, not bytes: it is kept as PNG bytes.
const QString kQtImage = QStringLiteral("application/x-qt-image");

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
}

QtClipboard::QtClipboard(QClipboard::Mode mode) : mode_(mode)
{
    changed_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode changed) {
        if (changed == mode_)
            bump();
    });
}

QtClipboard::~QtClipboard() { QObject::disconnect(changed_); }

void QtClipboard::bump() const { ++changeCount_; }

quint64 QtClipboard::changeCount() const { return changeCount_; }

ClipboardSnapshot QtClipboard::snapshot() const
{
    ClipboardSnapshot snapshot;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode_);
    if (!data)
        return snapshot;
    for (const QString& format : data->formats()) {
        if (format == kQtImage && data->hasImage())
            snapshot.formats.append({format, pngBytes(qvariant_cast<QImage>(data->imageData()))});
        else
            snapshot.formats.append({format, data->data(format)});
    }
    return snapshot;
}

void QtClipboard::restore(const ClipboardSnapshot& snapshot)
{
    if (snapshot.isEmpty()) {
        clear();
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : snapshot.formats) {
        if (format == kQtImage)
            data->setImageData(QImage::fromData(bytes, "PNG"));
        else
            data->setData(format, bytes);
    }
    QGuiApplication::clipboard()->setMimeData(data, mode_);
    bump();
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(mode_);
    bump();
}

std::optional<QString> QtClipboard::text() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode_);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, mode_);
    bump();
}

std::optional<QString> InMemoryClipboard::text() const
{
    for (const auto& [format, bytes] : contents_.formats) {
        if (format == kPlainText || format.startsWith(kPlainText + QLatin1Char(';')))
            return QString::fromUtf8(bytes);
    }
    return std::nullopt;
}

void InMemoryClipboard::setText(const QString& text)
{
    write({{{kPlainText, text.toUtf8()}}});
}

void InMemoryClipboard::write(ClipboardSnapshot contents)
{
    contents_ = std::move(contents);
    ++changeCount_;
    if (onWrite_)
        onWrite_();
}

}  // namespace ploxen
