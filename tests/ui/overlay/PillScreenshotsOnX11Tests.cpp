// The pill as a person sees it: drawn on an X server by the Mesa renderer (where shader effects
// render), in each main state and in both looks, and compared with the reference images kept in
// tests/fixtures/overlay (looked at by a person before they were kept). A small per-pixel
// tolerance absorbs anti-aliasing noise; a changed look fails and leaves the new image beside the
// test's output for a person to judge.

#include "support/BuildPaths.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Pixels whose channels all lie within `channelTolerance` count as equal; at most
// `allowedDifferentFraction` of the pixels may differ.
struct PillImageDifference {
    int differentPixels = 0;
    int totalPixels = 0;
    QString problem;
};

PillImageDifference comparePillImages(const QImage& actual, const QImage& reference, int channelTolerance)
{
    PillImageDifference d;
    if (actual.size() != reference.size()) {
        d.problem = QStringLiteral("size %1x%2, reference %3x%4")
                        .arg(actual.width()).arg(actual.height()).arg(reference.width()).arg(reference.height());
        return d;
    }
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage r = reference.convertToFormat(QImage::Format_ARGB32);
    d.totalPixels = a.width() * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pr = reinterpret_cast<const QRgb*>(r.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int delta = std::max({std::abs(qRed(pa[x]) - qRed(pr[x])), std::abs(qGreen(pa[x]) - qGreen(pr[x])),
                                        std::abs(qBlue(pa[x]) - qBlue(pr[x])), std::abs(qAlpha(pa[x]) - qAlpha(pr[x]))});
            if (delta > channelTolerance)
                ++d.differentPixels;
        }
    }
    return d;
}

TEST(PillScreenshotComparison, ToleratesNoiseButNotAChangedLook)
{
    QImage reference(40, 20, QImage::Format_ARGB32);
    reference.fill(QColor(20, 20, 20));
    QImage noisy = reference;
    noisy.setPixelColor(3, 3, QColor(26, 20, 20));
    EXPECT_EQ(comparePillImages(noisy, reference, 8).differentPixels, 0);
    QImage changed = reference;
    for (int x = 0; x < 40; ++x)
        changed.setPixelColor(x, 10, QColor(200, 20, 20));
    EXPECT_EQ(comparePillImages(changed, reference, 8).differentPixels, 40);
    EXPECT_FALSE(comparePillImages(reference.scaled(41, 20), reference, 8).problem.isEmpty());
}

TEST(PillScreenshotsOnX11, EachMainStateInBothLooksMatchesItsReference)
{
    test::XvfbServer xvfb(1280, 800);
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(xvfb.whyUnavailable());
    QTemporaryDir out;
    out.setAutoRemove(false);
    ASSERT_TRUE(out.isValid());
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    helper.setProcessEnvironment(environment);
    helper.start(test::pillScreenshotHelperPath(), {out.path()});
    ASSERT_TRUE(helper.waitForFinished(120000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    const QDir references(test::fixturesFolder() + QStringLiteral("/overlay"));
    const QStringList shots = QDir(out.path()).entryList({QStringLiteral("pill-*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(shots.size(), 20);
    bool allMatched = true;
    for (const QString& name : shots) {
        SCOPED_TRACE(name.toStdString());
        const QImage actual(out.filePath(name));
        const QImage reference(references.filePath(name));
        ASSERT_FALSE(reference.isNull()) << "no reference image: look at " << qPrintable(out.filePath(name))
                                         << " and keep it in tests/fixtures/overlay if it is right";
        const PillImageDifference d = comparePillImages(actual, reference, 8);
        EXPECT_TRUE(d.problem.isEmpty()) << qPrintable(d.problem);
        EXPECT_LE(d.differentPixels, d.totalPixels / 200) << "new image: " << qPrintable(out.filePath(name));
        allMatched = allMatched && d.problem.isEmpty() && d.differentPixels <= d.totalPixels / 200;
    }
    if (allMatched)
        out.remove();
}

}  // namespace
}  // namespace ploxen
