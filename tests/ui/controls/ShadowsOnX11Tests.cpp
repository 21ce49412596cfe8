// The elevation shadows as they render where shader effects do (an X server with the Mesa
// renderer): each step darkens the page below its element, a higher step darker and further, and
// nothing shows beside the element where a shadow has no horizontal offset. The drawing runs in a
// child process on its own Xvfb; offscreen the software renderer draws no shadow at all.

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/Theme.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

TEST(ShadowsOnX11, EachElevationDarkensThePageBelowItsElement)
{
    test::XvfbServer xvfb(640, 480);
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(xvfb.whyUnavailable());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ShadowsOnX11Child.DISABLED_ElevationsRender"), QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    if (output.contains(QStringLiteral("no shader effects here")))
        PLOXEN_MISSING_REAL_COMPONENT() << output.toStdString();
    EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

TEST(ShadowsOnX11Child, DISABLED_ElevationsRender)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine);
    // Five white cards on a white page, one per step, each with its shadow behind it.
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Ploxen.Controls\n"
                      "Window { width: 600; height: 160; visible: true; color: 'white'\n"
                      "  Repeater { model: ['sm', 'md', 'lg', 'xl', '2xl']\n"
                      "    Item { x: 20 + index * 115; y: 30; width: 80; height: 80\n"
                      "      PloxenShadow { source: card; elevation: modelData }\n"
                      "      Rectangle { id: card; width: 80; height: 80; color: 'white' } } } }",
                      QUrl(QStringLiteral("qrc:/test/ShadowsOnX11.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    if (!Theme::shaderEffectsAvailable()) {
        std::printf("no shader effects here\n");
        GTEST_SKIP();
    }
    ASSERT_TRUE(test::waitUntil([&] { return window->isExposed(); }));
    QImage image;
    ASSERT_TRUE(test::waitUntil([&] {
        image = window->grabWindow();
        return !image.isNull() && qGray(image.pixel(20 + 4 * 115 + 40, 30 + 80 + 8)) < 250;
    })) << "no shadow drew";
    // Just below each card's centre, and beside its middle.
    int previous = 256;
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        const int left = 20 + step * 115;
        const int below = qGray(image.pixel(left + 40, 30 + 80 + 1));
        EXPECT_LT(below, 255);
        EXPECT_LT(below, previous);  // each step darker than the one before
        previous = below;
        EXPECT_GE(qGray(image.pixel(left - 12, 30 + 10)), 250);  // no shadow far beside the card's top
    }
    // The largest spreads further down than the smallest.
    EXPECT_EQ(qGray(image.pixel(20 + 40, 30 + 80 + 10)), 255);
    EXPECT_LT(qGray(image.pixel(20 + 4 * 115 + 40, 30 + 80 + 10)), 255);
}

}  // namespace
}  // namespace ploxen
