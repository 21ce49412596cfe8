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

    const ClipboardSnapshot saved = clipboard.snapshot();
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

TEST(InMemoryClipboard, TextAndSnapshots)
{
    InMemoryClipboard clipboard;
    EXPECT_EQ(clipboard.text(), std::nullopt);
    clipboard.setData(QStringLiteral("image/png"), QByteArrayLiteral("png"));
    EXPECT_EQ(clipboard.text(), std::nullopt);
    const ClipboardSnapshot image = clipboard.snapshot();
    clipboard.setText(QStringLiteral("t"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("t"));
    clipboard.restore(image);
    EXPECT_EQ(clipboard.snapshot(), image);
}

}  // namespace
}  // namespace ploxen
