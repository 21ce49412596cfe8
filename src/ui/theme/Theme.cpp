/*
 * Holds the parts of the theme that are more than a palette lookup: the shared instance, the
 * appearance switch, and the conversion of design tokens into maps and lists that QML can read. A
 * change of appearance runs through setAppearance(), which stores the value and then signals, so
 * that bindings fetch their colours again. The scales, curves and platform switches are static and
 * keep no state in the theme.
 */
#include "ui/theme/Theme.h"

#include "platform/MainThread.h"
#include "ui/theme/CountText.h"
#include "ui/theme/DesignTokens.h"
#include "ui/theme/PlatformVisuals.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace ploxen {

namespace {

// The two kinds carry different keys: a spring has no duration or bezierCurve, and a curve has no
// response or dampingFraction. A reader must look at "kind" first, because a missing key reads as
// undefined in QML.
QVariantMap animationEntry(const AnimationStyle& style)
{
    QVariantMap entry;
    if (style.kind == AnimationStyle::Kind::spring) {
        entry.insert(QStringLiteral("kind"), QStringLiteral("spring"));
        entry.insert(QStringLiteral("response"), style.response);
        entry.insert(QStringLiteral("dampingFraction"), style.dampingFraction);
    } else {
        entry.insert(QStringLiteral("kind"), QStringLiteral("curve"));
        // Styles keep seconds while QML animations take whole milliseconds, so 0.25 becomes 250.
        entry.insert(QStringLiteral("duration"), qRound(style.duration * 1000));
        entry.insert(QStringLiteral("bezierCurve"), style.curve.qmlBezierCurve());
    }
    return entry;
}

}  // namespace

ThemeColors::ThemeColors(Appearance appearance, QObject* parent)
    : QObject(parent)
    , appearance_(appearance)
{
}

Theme& Theme::shared()
{
    // Built on the first call and never deleted, so no QObject destructor runs for it during
    // static destruction at exit.
    static Theme* theme = new Theme();
    return *theme;
}

// Both fixed palettes are children of this object and are deleted with it. Later appearance
// changes do not touch them.
Theme::Theme(QObject* parent)
    : QObject(parent)
    , lightColors_(new ThemeColors(Appearance::light, this))
    , darkColors_(new ThemeColors(Appearance::dark, this))
{
}

Theme::~Theme() = default;

void Theme::setLightMode(bool light)
{
    setAppearance(light ? Appearance::light : Appearance::dark);
}

void Theme::setAppearance(Appearance appearance)
{
    // Checked before the early return, so a call from another thread is caught even when it would
    // change nothing.
    assertMainThread("Theme::setAppearance");
    if (appearance == appearance_)
        return;
    // Stored before the signal, because directly connected handlers and bindings read the getters
    // while it is being emitted.
    appearance_ = appearance;
    Q_EMIT appearanceChanged();
}

QString Theme::colorScheme() const
{
    return lightMode() ? QStringLiteral("light") : QStringLiteral("dark");
}

// QML bindings track the properties they read, not calls like this one. A binding that only calls
// token() is not re-evaluated by appearanceChanged; one that also reads a notifying property such
// as lightMode is.
QColor Theme::token(const QString& name) const
{
    const auto token = ThemePalette::tokenNamed(name);
    return token ? color(*token) : QColor();
}

QColor Theme::alpha(const QColor& color, double opacity) const
{
    QColor result = color;
    // Multiplying keeps the transparency a token already has: at opacity 0.5, a colour with alpha
    // 0.1 ends at 0.05, not at 0.5.
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

QString Theme::countText(double count, const QString& singular, const QString& plural) const
{
    // QML numbers arrive as doubles and are rounded to the nearest whole number first, so 1.4 is
    // counted as 1 and 1.5 as 2. The namespace prefix is needed because this member hides the free
    // function of the same name.
    return ploxen::countText(qRound64(count), singular, plural);
}

QVariantMap Theme::spacing()
{
    return {{QStringLiteral("xs"), Spacing::xs},   {QStringLiteral("sm"), Spacing::sm},
            {QStringLiteral("md"), Spacing::md},   {QStringLiteral("lg"), Spacing::lg},
            {QStringLiteral("xl"), Spacing::xl},   {QStringLiteral("xxl"), Spacing::xxl},
            {QStringLiteral("xxxl"), Spacing::xxxl}};
}

QVariantMap Theme::typography()
{
    return {{QStringLiteral("caption"), Typography::caption}, {QStringLiteral("small"), Typography::small},
            {QStringLiteral("body"), Typography::body},       {QStringLiteral("title3"), Typography::title3},
            {QStringLiteral("title2"), Typography::title2},   {QStringLiteral("title1"), Typography::title1},
            {QStringLiteral("display"), Typography::display}, {QStringLiteral("displayLarge"), Typography::displayLarge}};
}

QVariantMap Theme::cornerRadius()
{
    return {{QStringLiteral("sm"), CornerRadius::sm}, {QStringLiteral("md"), CornerRadius::md},
            {QStringLiteral("lg"), CornerRadius::lg}, {QStringLiteral("xl"), CornerRadius::xl},
            {QStringLiteral("xxl"), CornerRadius::xxl}, {QStringLiteral("full"), CornerRadius::full}};
}

// These values stay in seconds, unlike the millisecond durations inside animation().
QVariantMap Theme::animationDuration()
{
    return {{QStringLiteral("instant"), AnimationDuration::instant},
            {QStringLiteral("fast"), AnimationDuration::fast},
            {QStringLiteral("normal"), AnimationDuration::normal},
            {QStringLiteral("medium"), AnimationDuration::medium},
            {QStringLiteral("slow"), AnimationDuration::slow},
            {QStringLiteral("micButtonRing1"), AnimationDuration::micButtonRing1},
            {QStringLiteral("micButtonRing2"), AnimationDuration::micButtonRing2}};
}

QVariantMap Theme::animation()
{
    return {{QStringLiteral("instant"), animationEntry(PloxenAnimation::instant)},
            {QStringLiteral("fast"), animationEntry(PloxenAnimation::fast)},
            {QStringLiteral("normal"), animationEntry(PloxenAnimation::normal)},
            {QStringLiteral("medium"), animationEntry(PloxenAnimation::medium)},
            {QStringLiteral("smooth"), animationEntry(PloxenAnimation::smooth)},
            {QStringLiteral("bouncy"), animationEntry(PloxenAnimation::bouncy)},
            {QStringLiteral("snappy"), animationEntry(PloxenAnimation::snappy)},
            {QStringLiteral("gentle"), animationEntry(PloxenAnimation::gentle)}};
}

// The three curve lists have the same form as the bezierCurve entry in animation(), so either can
// be given to a QML easing.
QVariantList Theme::easeInOut()
{
    return CubicBezier::easeInOut().qmlBezierCurve();
}

QVariantList Theme::easeIn()
{
    return CubicBezier::easeIn().qmlBezierCurve();
}

QVariantList Theme::easeOut()
{
    return CubicBezier::easeOut().qmlBezierCurve();
}

// This and the next three switches ask PlatformVisuals on every call and keep no copy here.
bool Theme::allowsIdleRepeatAnimations()
{
    return PlatformVisuals::allowsIdleRepeatAnimations();
}

bool Theme::suppressChromeButtonFocus()
{
    return PlatformVisuals::suppressChromeButtonFocus();
}

bool Theme::prefersReducedCompositorEffects()
{
    return PlatformVisuals::prefersReducedCompositorEffects();
}

bool Theme::shaderEffectsAvailable()
{
    return PlatformVisuals::shaderEffectsAvailable();
}

}  // namespace ploxen
