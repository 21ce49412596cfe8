/*
 * Checks the platform switches at their defaults and under test overrides, the sorting of renderer
 * names into software and GPU, and the Tab suppressor on a shown window. The overrides are static,
 * so they outlive the test that sets them, and each test here hands back std::nullopt before it
 * ends. The Tab fixture loads a small scene, sends key events straight to its window, and judges
 * the outcome by the swallowed count and by which item holds active focus.
 */
#include "ui/theme/PlatformVisuals.h"

#include "support/EventLoop.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(PlatformVisuals, ThisPlatformTakesThePreTahoeBranchesTheFlatLookAndKeepsIdleDecorationStill)
{
    EXPECT_FALSE(PlatformVisuals::isTahoeOrLater());
    EXPECT_FALSE(PlatformVisuals::suppressChromeButtonFocus());
    // X11 has no translucent materials or backdrop blur: the reduced-effects look is the default.
    EXPECT_TRUE(PlatformVisuals::prefersReducedCompositorEffects());
    EXPECT_FALSE(PlatformVisuals::allowsIdleRepeatAnimations());
    // Offscreen draws with the software renderer, which ignores shader effects.
    EXPECT_FALSE(PlatformVisuals::shaderEffectsAvailable());
    EXPECT_FALSE(PlatformVisuals::hasCompositor());
    // Only the button focus answer follows this override; the idle animation and reduced effects
    // answers must stay as they were above.
    PlatformVisuals::setTahoeOrLaterForTesting(true);
    EXPECT_TRUE(PlatformVisuals::suppressChromeButtonFocus());
    EXPECT_FALSE(PlatformVisuals::allowsIdleRepeatAnimations());
    EXPECT_TRUE(PlatformVisuals::prefersReducedCompositorEffects());
    // The EXPECT checks above do not leave the test when they fail, so this reset still runs; an
    // ASSERT before it could carry the override into later tests.
    PlatformVisuals::setTahoeOrLaterForTesting(std::nullopt);
    PlatformVisuals::setReducedCompositorEffectsForTesting(false);
    EXPECT_FALSE(PlatformVisuals::prefersReducedCompositorEffects());
    PlatformVisuals::setReducedCompositorEffectsForTesting(std::nullopt);
}

TEST(PlatformVisuals, TellsMesasSoftwareRasterizersFromGPUsByTheRendererName)
{
    // The second name has llvmpipe in the middle, so matching the start of the string is not
    // enough.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        // A GPU's driver may be built with LLVM and say so.
        {"AMD Radeon RX 5500 XT (navi14, LLVM 15.0.7, DRM 3.52, 6.3.9-arch1-1)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformVisuals::isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

class TabTraversalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                width: 200; height: 100
                Rectangle { objectName: "button"; activeFocusOnTab: true; width: 20; height: 20 }
                Rectangle { objectName: "other"; activeFocusOnTab: true; y: 30; width: 20; height: 20 }
                TextInput { objectName: "field"; y: 60; width: 100; height: 20; activeFocusOnTab: true }
            })", QUrl());
        // The cast gives null when the QML fails to load or its root is no item; the ASSERT then
        // ends SetUp and the test body is skipped.
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // This sets the visual parent only; the unique_ptr still owns the item.
        root->setParentItem(window.contentItem());
        window.resize(200, 100);
        window.show();
        window.requestActivate();
        test::processEvents();
    }

    QQuickItem* child(const char* name) { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }

    void pressTab(Qt::Key key = Qt::Key_Tab)
    {
        // Shift+Tab arrives as Key_Backtab with Shift held. sendEvent delivers before it returns,
        // so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
    }

    // Members are destroyed in reverse order: the items first, then the window, then the engine
    // that made them.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(TabTraversalTest, SwallowsTabOutsideTextOnlyWhereTheSwitchSaysSo)
{
    // Made while the switch is off and kept throughout, so it must act on a later change of the
    // switch.
    TabTraversalSuppressor suppressor(&window);
    child("button")->forceActiveFocus();

    pressTab();  // the switch is off here: focus moves as Qt decides
    EXPECT_EQ(suppressor.swallowedCount(), 0);
    EXPECT_FALSE(child("button")->hasActiveFocus());

    PlatformVisuals::setTahoeOrLaterForTesting(true);
    child("button")->forceActiveFocus();
    pressTab();
    pressTab(Qt::Key_Backtab);
    // Tab counts one and Backtab the second. The count is needed beside the focus check, since a
    // Tab and a Backtab that both got through could also end on the button.
    EXPECT_EQ(suppressor.swallowedCount(), 2);
    EXPECT_TRUE(child("button")->hasActiveFocus());

    child("field")->forceActiveFocus();
    pressTab();  // inside text, Tab reaches the field
    EXPECT_EQ(suppressor.swallowedCount(), 2);
    PlatformVisuals::setTahoeOrLaterForTesting(std::nullopt);
}

}  // namespace
}  // namespace ploxen
