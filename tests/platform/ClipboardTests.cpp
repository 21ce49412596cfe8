#include "platform/Clipboard.h"
#include "support/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(QtClipboard, SnapshotAndRestoreKeepEveryFormat)
{
    QtClipboard clipboard;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setHtml(QStringLiteral("<i>note</i>"));
    data->setText(QStringLiteral("note"));
    data->setData(QStringLiteral("application/x-ploxen-test"), QByteArrayLiteral("\x00\x01raw"));
    QGuiApplication::clipboard()->setMimeData(data);

    const ClipboardSnapshot saved = clipboard.snapshot().value_or(ClipboardSnapshot{});
    EXPECT_GE(saved.formats.size(), 4);
    clipboard.setText(QStringLiteral("copied selection"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied selection"));
    clipboard.restore(saved);

    const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text(), QStringLiteral("note"));
    EXPECT_EQ(restored->html(), QStringLiteral("<i>note</i>"));
    EXPECT_EQ(restored->data(QStringLiteral("application/x-ploxen-test")), QByteArrayLiteral("\x00\x01raw"));
    const QImage back = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixelColor(1, 1), QColor(10, 200, 30));
    EXPECT_EQ(clipboard.snapshot(), saved);

    clipboard.restore({});
    EXPECT_EQ(clipboard.text(), std::nullopt);
}

TEST(QtClipboard, ChangeCountGrowsWithEveryWriteByAnyone)
{
    QtClipboard clipboard;
    QtClipboard selection(QClipboard::Selection);
    const quint64 start = clipboard.changeCount();
    clipboard.setText(QStringLiteral("ours"));
    const quint64 afterOwn = clipboard.changeCount();
    EXPECT_GT(afterOwn, start);
    // Another writer in this process, as far as the layer knows.
    QGuiApplication::clipboard()->setText(QStringLiteral("someone else's"));
    EXPECT_GT(clipboard.changeCount(), afterOwn);
    clipboard.restore(clipboard.snapshot().value());
    clipboard.clear();
    EXPECT_GT(clipboard.changeCount(), afterOwn + 1);
    // The primary selection counts its own changes (where the platform has one).
    if (QGuiApplication::clipboard()->supportsSelection()) {
        const quint64 selectionStart = selection.changeCount();
        selection.setText(QStringLiteral("selected"));
        EXPECT_GT(selection.changeCount(), selectionStart);
        EXPECT_EQ(selection.text(), QStringLiteral("selected"));
    }
}

TEST(Clipboard, OwnCopiesCountEveryTextCopiedHereAndNothingPutBack)
{
    QtClipboard qt;
    InMemoryClipboard memory;
    for (Clipboard* clipboard : std::initializer_list<Clipboard*>{&qt, &memory}) {
        const quint64 start = clipboard->ownCopyCount();
        clipboard->setText(QStringLiteral("same"));
        const ClipboardSnapshot saved = clipboard->snapshot().value();
        clipboard->setText(QStringLiteral("same"));
        EXPECT_EQ(clipboard->ownCopyCount(), start + 2);
        clipboard->restore(saved);
        clipboard->clear();
        EXPECT_EQ(clipboard->ownCopyCount(), start + 2);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("another writer"));
    memory.copyFromOtherApplication(QStringLiteral("another application"));
    EXPECT_EQ(qt.ownCopyCount(), 2u);
    EXPECT_EQ(memory.ownCopyCount(), 2u);
}

TEST(InMemoryClipboard, TextAndSnapshots)
{
    InMemoryClipboard clipboard;
    EXPECT_EQ(clipboard.text(), std::nullopt);
    clipboard.setData(QStringLiteral("image/png"), QByteArrayLiteral("png"));
    EXPECT_EQ(clipboard.text(), std::nullopt);
    const ClipboardSnapshot image = clipboard.snapshot().value();
    clipboard.setText(QStringLiteral("t"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("t"));
    clipboard.restore(image);
    EXPECT_EQ(clipboard.snapshot(), image);
}

TEST(InMemoryClipboard, EveryWriteCountsAndAManagerReofferMovesOnlyTheCount)
{
    InMemoryClipboard clipboard;
    int writes = 0;
    clipboard.setOnWrite([&] { ++writes; });
    clipboard.setText(QStringLiteral("a"));
    clipboard.setData(QStringLiteral("image/png"), QByteArrayLiteral("png"));
    clipboard.restore({});
    clipboard.clear();
    EXPECT_EQ(clipboard.changeCount(), 4u);
    EXPECT_EQ(writes, 4);
    clipboard.setText(QStringLiteral("kept"));
    clipboard.reoffer();
    EXPECT_EQ(clipboard.changeCount(), 6u);
    EXPECT_EQ(clipboard.text(), QStringLiteral("kept"));
    EXPECT_EQ(writes, 5);
}

}  // namespace
}  // namespace ploxen
