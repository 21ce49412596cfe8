#include "platform/Clipboard.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11ClipboardHandOver.h"
#include "platform/x11/X11SelectionReader.h"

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

// Contents this process puts on the clipboard, counting every fetch by another application (on
// X11 the platform reads them here to answer a paste elsewhere).
class CountingMimeData final : public QMimeData {
public:
    CountingMimeData(std::shared_ptr<quint64> outsideReads, std::shared_ptr<bool> readingOurselves)
        : outsideReads_(std::move(outsideReads)), readingOurselves_(std::move(readingOurselves))
    {
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (!*readingOurselves_)
            ++*outsideReads_;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<quint64> outsideReads_;
    std::shared_ptr<bool> readingOurselves_;
};

// Marks this process's own reads, which are no fetch by another application.
class OwnClipboardRead {
public:
    explicit OwnClipboardRead(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~OwnClipboardRead() { flag_ = previous_; }

private:
    bool& flag_;
    bool previous_;
};
}

std::optional<QString> ClipboardSnapshot::plainText() const
{
    for (const auto& [format, bytes] : formats) {
        if (format == kPlainText || format.startsWith(kPlainText + QLatin1Char(';')))
            return QString::fromUtf8(bytes);
    }
    return std::nullopt;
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

bool QtClipboard::ownsContents() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return mode_ == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

void QtClipboard::put(QMimeData* data)
{
    QGuiApplication::clipboard()->setMimeData(data, mode_);
    bump();
}

void QtClipboard::handOverBeforeExit(Duration limit)
{
    // The manager keeps the clipboard proper only.
    if (mode_ != QClipboard::Clipboard || QGuiApplication::platformName() != QLatin1String("xcb") || !ownsContents())
        return;
    using X11ClipboardHandOver::Outcome;
    const Outcome outcome = X11ClipboardHandOver::handOver(QString(), limit, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    switch (outcome) {
    case Outcome::kept:
        LogLine(QStringLiteral("[Clipboard]"), QStringLiteral("📋")).text(QStringLiteral("Clipboard handed to the clipboard manager"));
        break;
    case Outcome::refused:
    case Outcome::timedOut:
        LogLine(QStringLiteral("[Clipboard]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(outcome == Outcome::refused ? QStringLiteral("The clipboard manager did not take the clipboard")
                                              : QStringLiteral("The clipboard manager did not answer in %1 ms")
                                                    .arg(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
        break;
    case Outcome::noManager:
    case Outcome::unavailable:
        break;
    }
}

bool QtClipboard::readsOverX11() const
{
    if (readersUnavailable_ || QGuiApplication::platformName() != QLatin1String("xcb") || ownsContents())
        return false;
    if (!reader_) {
        QString error;
        reader_ = X11SelectionReader::open(QString(), Scheduler::main(), &error);
        waitingReader_ = reader_ ? X11SelectionReader::open(QString(), Scheduler::main(), &error) : nullptr;
        if (!reader_ || !waitingReader_) {
            LogLine(QStringLiteral("[Clipboard]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("No connection of our own to read other applications' clipboard: ") + error);
            reader_.reset();
            waitingReader_.reset();
            readersUnavailable_ = true;
            return false;
        }
    }
    return true;
}

static QByteArray selectionName(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QByteArrayLiteral("PRIMARY") : QByteArrayLiteral("CLIPBOARD");
}

void QtClipboard::read(Duration limit, std::function<void(std::optional<ClipboardSnapshot>)> done)
{
    if (!readsOverX11()) {
        done(snapshotThroughQt());
        return;
    }
    reader_->read(selectionName(mode_), limit, std::move(done));
}

std::optional<ClipboardSnapshot> QtClipboard::snapshot() const
{
    if (readsOverX11())
        return waitingReader_->readNow(selectionName(mode_), readLimit);
    return snapshotThroughQt();
}

ClipboardSnapshot QtClipboard::snapshotThroughQt() const
{
    const OwnClipboardRead own(*readingOurselves_);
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
    auto* data = new CountingMimeData(outsideReads_, readingOurselves_);
    for (const auto& [format, bytes] : snapshot.formats) {
        if (format == kQtImage)
            data->setImageData(QImage::fromData(bytes, "PNG"));
        else
            data->setData(format, bytes);
    }
    put(data);
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(mode_);
    bump();
}

std::optional<QString> QtClipboard::text() const
{
    if (readsOverX11()) {
        const std::optional<ClipboardSnapshot> contents = snapshot();
        return contents ? contents->plainText() : std::nullopt;
    }
    const OwnClipboardRead own(*readingOurselves_);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode_);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboard::setText(const QString& text)
{
    auto* data = new CountingMimeData(outsideReads_, readingOurselves_);
    data->setText(text);
    ++ownCopies_;
    put(data);
}

std::optional<QString> InMemoryClipboard::text() const
{
    return ownerAnswersWithin(readLimit) ? contents_.plainText() : std::nullopt;
}

void InMemoryClipboard::read(Duration limit, std::function<void(std::optional<ClipboardSnapshot>)> done)
{
    if (ownerAnswersWithin(Duration::zero())) {
        done(contents_);
        return;
    }
    if (!scheduler_)
        return;
    if (!ownerFrozen_ && ownerDelay_ <= limit) {
        // What it holds when it answers.
        scheduler_->schedule(ownerDelay_, [this, done = std::move(done)] { done(contents_); });
        return;
    }
    scheduler_->schedule(limit, [done = std::move(done)] {
        LogLine(QStringLiteral("[Clipboard]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Going on without the selection's contents: its owner did not answer in time"));
        done(std::nullopt);
    });
}

void InMemoryClipboard::setText(const QString& text)
{
    ++ownCopies_;
    write({{{kPlainText, text.toUtf8()}}});
}

void InMemoryClipboard::copyFromOtherApplication(const QString& text)
{
    write({{{kPlainText, text.toUtf8()}}}, false);
}

std::optional<QString> InMemoryClipboard::readFromOtherApplication()
{
    if (ownsContents_)
        ++outsideReads_;
    return text();
}

void InMemoryClipboard::write(ClipboardSnapshot contents, bool ours)
{
    contents_ = std::move(contents);
    ownsContents_ = ours && !contents_.isEmpty();
    ++changeCount_;
    if (onWrite_)
        onWrite_();
}

}  // namespace ploxen
