#include "ui/theme/Theme.h"

#include "platform/UserDefaults.h"
#include "ui/theme/PloxenAppearance.h"
#include "ui/theme/PloxenQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

// The application's theme is shared by every engine; each test leaves it dark as it found it.
class ThemeTest : public ::testing::Test {
protected:
    ThemeTest() { PloxenQml::prepareEngine(engine); }
    ~ThemeTest() override { Theme::shared().setLightMode(false); }

    std::unique_ptr<QObject> load(const QByteArray& qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/ThemeTest.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    QQmlEngine engine;
};

TEST_F(ThemeTest, SwitchingTheAppearanceRecoloursBoundViewsWithoutRebuildingThem)
{
    auto view = load(R"(
        import QtQuick
        import Ploxen.Theme
        Rectangle {
            property int evaluations: 0
            color: { evaluations++; return Theme.ploxenBg }
            border.color: Theme.darkColors.ploxenText
        })");
    ASSERT_TRUE(view);
    QObject* const before = view.get();
    EXPECT_EQ(view->property("color").value<QColor>(), QColor(0x12, 0x12, 0x12));

    int changes = 0;
    QObject::connect(&Theme::shared(), &Theme::appearanceChanged, view.get(), [&changes] { ++changes; });
    PloxenAppearance::apply(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.get(), before);
    EXPECT_EQ(view->property("color").value<QColor>(), QColor(0xF4, 0xEF, 0xE4));
    EXPECT_EQ(view->property("evaluations").toInt(), 2);
    // A view that forces its own scheme keeps it.
    EXPECT_EQ(view->property("border").value<QObject*>()->property("color").value<QColor>(), QColor(0xFA, 0xFA, 0xFA));

    // The look already in force: nothing changes, nobody is told.
    PloxenAppearance::apply(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view->property("evaluations").toInt(), 2);
}

TEST_F(ThemeTest, ScalesReachQmlByTokenName)
{
    auto view = load(R"(
        import QtQuick
        import Ploxen.Theme
        QtObject {
            property real lg: Theme.spacing.lg
            property real title1: Theme.typography.title1
            property real full: Theme.cornerRadius.full
            property real fast: Theme.animationDuration.fast
            property int normalMs: Theme.animation.normal.duration
            property string snappy: Theme.animation.snappy.kind
            property real curveX1: Theme.easeInOut[0]
        })");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("lg").toDouble(), 16);
    EXPECT_EQ(view->property("title1").toDouble(), 24);
    EXPECT_EQ(view->property("full").toDouble(), 9999);
    EXPECT_EQ(view->property("fast").toDouble(), 0.15);
    EXPECT_EQ(view->property("normalMs").toInt(), 200);
    EXPECT_EQ(view->property("snappy").toString(), QStringLiteral("spring"));
    EXPECT_EQ(view->property("curveX1").toDouble(), 0.42);
}

TEST_F(ThemeTest, TokenByNameAndOpacity)
{
    Theme theme;
    EXPECT_EQ(theme.token(QStringLiteral("ploxenAccent")), QColor(0xA7, 0x8B, 0xFA));
    EXPECT_FALSE(theme.token(QStringLiteral("nope")).isValid());
    const QColor half = theme.alpha(QColor::fromRgbF(1, 0, 0, 0.5), 0.8);
    EXPECT_NEAR(half.alphaF(), 0.4, 1.0 / 255);
}

TEST_F(ThemeTest, CountsReadInTheSingularForExactlyOne)
{
    // Through QML, as the history rows and cards write their counts.
    const struct {
        const char* count;
        const char* expected;
    } cases[] = {{"0", "0 words"}, {"1", "1 word"}, {"2", "2 words"}, {"21", "21 words"}, {"1.0", "1 word"}};
    for (const auto& c : cases) {
        const auto view = load(QByteArray("import QtQml\nimport Ploxen.Theme\nQtObject { property string text: Theme.countText(") + c.count
                               + R"(, "word", "words") })");
        ASSERT_TRUE(view) << c.count;
        EXPECT_EQ(view->property("text").toString(), QString::fromUtf8(c.expected)) << c.count;
    }
}

TEST(PloxenAppearance, TheStoredSwitchDecidesAndDefaultsToDark)
{
    InMemoryDefaultsDomain domain;
    auto defaults = domain.standard();
    EXPECT_FALSE(PloxenAppearance::storedLightModeEnabled(*defaults));
    defaults->setString(PloxenAppearance::lightModeStorageKey, QStringLiteral("yes"));
    EXPECT_FALSE(PloxenAppearance::storedLightModeEnabled(*defaults));
    defaults->setBool(QStringLiteral("ploxenLightModeEnabled"), true);
    EXPECT_TRUE(PloxenAppearance::storedLightModeEnabled(*defaults));

    EXPECT_EQ(PloxenAppearance::colorScheme(false), PloxenAppearance::ColorScheme::dark);
    EXPECT_EQ(PloxenAppearance::appearanceName(true), QStringLiteral("light"));
    Theme theme;
    EXPECT_FALSE(theme.lightMode());
    PloxenAppearance::apply(true, theme);
    EXPECT_EQ(theme.color(ColorToken::trueBlack), QColor(0xFB, 0xF7, 0xEE));
}

}  // namespace
}  // namespace ploxen
