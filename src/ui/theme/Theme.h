/*
 * Publishes the palette to QML through two QObject types that share the same colour property names
 * but differ in whether they can change. Each colour getter passes its own token to color(), which
 * asks ThemePalette::resolve with the object's appearance_, so no colour is stored in either type.
 * Only Theme can change its appearance_, through setAppearance(), and a single signal then covers
 * all the properties that depend on it. Theme also owns one light and one dark ThemeColors. The
 * scales, curves and platform switches are static, published as CONSTANT, and independent of the
 * appearance.
 */
#pragma once

// The theme as views read it. `Theme::shared()` holds the application's appearance (light or
// dark) and answers every colour token for it; its token properties notify on an appearance
// change, so QML bindings such as `color: Theme.ploxenBg` re-evaluate and every open window
// recolours at its next frame without any view being rebuilt. `ThemeColors` is a palette fixed to
// one appearance, for the few views that force a scheme of their own (`Theme.lightColors`,
// `Theme.darkColors`). Main thread only for writes; reads of the fixed palette are pure.

#include "ui/theme/ThemePalette.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace ploxen {

// The 39 tokens of one fixed appearance.
class ThemeColors final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor ploxenBg READ ploxenBg CONSTANT)
    Q_PROPERTY(QColor ploxenBgLight READ ploxenBgLight CONSTANT)
    Q_PROPERTY(QColor ploxenBorder READ ploxenBorder CONSTANT)
    Q_PROPERTY(QColor ploxenText READ ploxenText CONSTANT)
    Q_PROPERTY(QColor ploxenTextMuted READ ploxenTextMuted CONSTANT)
    Q_PROPERTY(QColor ploxenAccent READ ploxenAccent CONSTANT)
    Q_PROPERTY(QColor ploxenGreen READ ploxenGreen CONSTANT)
    Q_PROPERTY(QColor ploxenCyan READ ploxenCyan CONSTANT)
    Q_PROPERTY(QColor ploxenBg925 READ ploxenBg925 CONSTANT)
    Q_PROPERTY(QColor ploxenBg850 READ ploxenBg850 CONSTANT)
    Q_PROPERTY(QColor ploxenChromeBase READ ploxenChromeBase CONSTANT)
    Q_PROPERTY(QColor ploxenPageBase READ ploxenPageBase CONSTANT)
    Q_PROPERTY(QColor ploxenHomeMeetingBase READ ploxenHomeMeetingBase CONSTANT)
    Q_PROPERTY(QColor ploxenSidebarBase READ ploxenSidebarBase CONSTANT)
    Q_PROPERTY(QColor ploxenSidebarActive READ ploxenSidebarActive CONSTANT)
    Q_PROPERTY(QColor ploxenSidebarHover READ ploxenSidebarHover CONSTANT)
    Q_PROPERTY(QColor ploxenBorder5 READ ploxenBorder5 CONSTANT)
    Q_PROPERTY(QColor ploxenBorder10 READ ploxenBorder10 CONSTANT)
    Q_PROPERTY(QColor ploxenTextSecondary READ ploxenTextSecondary CONSTANT)
    Q_PROPERTY(QColor ploxenBlue READ ploxenBlue CONSTANT)
    Q_PROPERTY(QColor ploxenRed READ ploxenRed CONSTANT)
    Q_PROPERTY(QColor ploxenYellow READ ploxenYellow CONSTANT)
    Q_PROPERTY(QColor ploxenOverviewBorder READ ploxenOverviewBorder CONSTANT)
    Q_PROPERTY(QColor ploxenOverviewMutedText READ ploxenOverviewMutedText CONSTANT)
    Q_PROPERTY(QColor ploxenOverviewIconBackground READ ploxenOverviewIconBackground CONSTANT)
    Q_PROPERTY(QColor ploxenContrast READ ploxenContrast CONSTANT)
    Q_PROPERTY(QColor neutral950 READ neutral950 CONSTANT)
    Q_PROPERTY(QColor neutral925 READ neutral925 CONSTANT)
    Q_PROPERTY(QColor neutral900 READ neutral900 CONSTANT)
    Q_PROPERTY(QColor neutral850 READ neutral850 CONSTANT)
    Q_PROPERTY(QColor neutral800 READ neutral800 CONSTANT)
    Q_PROPERTY(QColor neutral750 READ neutral750 CONSTANT)
    Q_PROPERTY(QColor neutral700 READ neutral700 CONSTANT)
    Q_PROPERTY(QColor neutral600 READ neutral600 CONSTANT)
    Q_PROPERTY(QColor neutral500 READ neutral500 CONSTANT)
    Q_PROPERTY(QColor neutral400 READ neutral400 CONSTANT)
    Q_PROPERTY(QColor neutral300 READ neutral300 CONSTANT)
    Q_PROPERTY(QColor neutral200 READ neutral200 CONSTANT)
    Q_PROPERTY(QColor trueBlack READ trueBlack CONSTANT)
    Q_PROPERTY(bool isLight READ isLight CONSTANT)

public:
    // The appearance is settled here for the life of the object. There is no setter, and that is
    // what allows every property above to be CONSTANT.
    explicit ThemeColors(Appearance appearance, QObject* parent = nullptr);

    Appearance appearance() const { return appearance_; }
    bool isLight() const { return appearance_ == Appearance::light; }
    // Looks the colour up on each call without a cache. The token selects the palette row and
    // appearance_ the column: ploxenText is hex 29 25 1F in the light column and FA FA FA in the
    // dark one.
    QColor color(ColorToken token) const { return ThemePalette::resolve(token, appearance_); }

    // Has the same palette role as ploxenBg925, ploxenPageBase and neutral950, so an edit to the
    // background row recolours all four tokens.
    QColor ploxenBg() const { return color(ColorToken::ploxenBg); }
    // Has the same values as neutral850 in both appearances, but through a role of its own, so the
    // two can be changed apart.
    QColor ploxenBgLight() const { return color(ColorToken::ploxenBgLight); }
    // Opaque in both appearances, unlike ploxenBorder5 and ploxenBorder10, which blend with
    // whatever lies beneath them.
    QColor ploxenBorder() const { return color(ColorToken::ploxenBorder); }
    QColor ploxenText() const { return color(ColorToken::ploxenText); }
    // Stronger than ploxenTextSecondary despite the names. On light it is the darker of the two
    // (70 69 5E against 81 78 6B), and on dark the brighter (AE against 88).
    QColor ploxenTextMuted() const { return color(ColorToken::ploxenTextMuted); }
    // The accent and the status hues have separate values for each appearance, darker on light and
    // brighter on dark: this one is 75 57 C7 on light and A7 8B FA on dark.
    QColor ploxenAccent() const { return color(ColorToken::ploxenAccent); }
    QColor ploxenGreen() const { return color(ColorToken::ploxenGreen); }
    QColor ploxenCyan() const { return color(ColorToken::ploxenCyan); }
    QColor ploxenBg925() const { return color(ColorToken::ploxenBg925); }
    // The card role, which is lighter than the page in both appearances: FB F7 EE over F4 EF E4 on
    // light, and 1A over 12 on dark.
    QColor ploxenBg850() const { return color(ColorToken::ploxenBg850); }
    QColor ploxenChromeBase() const { return color(ColorToken::ploxenChromeBase); }
    QColor ploxenPageBase() const { return color(ColorToken::ploxenPageBase); }
    QColor ploxenHomeMeetingBase() const { return color(ColorToken::ploxenHomeMeetingBase); }
    // On dark this equals the page background, 12 12 12, so colour alone does not separate a
    // sidebar from the page. On light it is slightly darker than the page.
    QColor ploxenSidebarBase() const { return color(ColorToken::ploxenSidebarBase); }
    // A translucent fill, black at 0.075 on light and white at 0.065 on dark. It has to be painted
    // over a base such as ploxenSidebarBase, since by itself it shows whatever is behind it.
    QColor ploxenSidebarActive() const { return color(ColorToken::ploxenSidebarActive); }
    QColor ploxenSidebarHover() const { return color(ColorToken::ploxenSidebarHover); }
    // The number in the name fits the dark value only: white at 0.05 on dark, but black at 0.075
    // on light.
    QColor ploxenBorder5() const { return color(ColorToken::ploxenBorder5); }
    QColor ploxenBorder10() const { return color(ColorToken::ploxenBorder10); }
    QColor ploxenTextSecondary() const { return color(ColorToken::ploxenTextSecondary); }
    QColor ploxenBlue() const { return color(ColorToken::ploxenBlue); }
    QColor ploxenRed() const { return color(ColorToken::ploxenRed); }
    QColor ploxenYellow() const { return color(ColorToken::ploxenYellow); }
    // Fully transparent on dark, so an outline drawn with it appears on light only. Scaling its
    // alpha cannot make it visible, because zero times any opacity stays zero.
    QColor ploxenOverviewBorder() const { return color(ColorToken::ploxenOverviewBorder); }
    QColor ploxenOverviewMutedText() const { return color(ColorToken::ploxenOverviewMutedText); }
    // On dark it shares its value with neutral900; on light it has a colour of its own, E8 DE CC.
    QColor ploxenOverviewIconBackground() const { return color(ColorToken::ploxenOverviewIconBackground); }
    // The one pair of pure extremes in the palette: black on light and white on dark.
    QColor ploxenContrast() const { return color(ColorToken::ploxenContrast); }
    // From neutral900 down to neutral200 the scale runs in opposite directions. On dark the
    // colours get brighter, from 16 to E8, and on light they get darker, from FB F7 EE to 29 25
    // 1F. A low number therefore means strong contrast with the page, not a bright colour.
    QColor neutral950() const { return color(ColorToken::neutral950); }
    // Shares the deepSurface role with trueBlack, so the two tokens are equal in both appearances.
    QColor neutral925() const { return color(ColorToken::neutral925); }
    QColor neutral900() const { return color(ColorToken::neutral900); }
    QColor neutral850() const { return color(ColorToken::neutral850); }
    QColor neutral800() const { return color(ColorToken::neutral800); }
    QColor neutral750() const { return color(ColorToken::neutral750); }
    QColor neutral700() const { return color(ColorToken::neutral700); }
    QColor neutral600() const { return color(ColorToken::neutral600); }
    QColor neutral500() const { return color(ColorToken::neutral500); }
    QColor neutral400() const { return color(ColorToken::neutral400); }
    QColor neutral300() const { return color(ColorToken::neutral300); }
    QColor neutral200() const { return color(ColorToken::neutral200); }
    // Not literal black: the palette gives 12 12 12 on dark and the card's cream, FB F7 EE, on
    // light. Use a plain colour where real black is required.
    QColor trueBlack() const { return color(ColorToken::trueBlack); }

private:
    // Written by the constructor alone. Changing it later would leave QML with old colours, since
    // none of the properties here has a notify signal.
    Appearance appearance_;
};

// The colour properties repeat those of ThemeColors name for name, so a view can read the same
// token from Theme or from one of its fixed palettes. A new token needs a property and a getter in
// both classes, a ColorToken value, and a row in the palette's token table.
class Theme final : public QObject {
    Q_OBJECT
    // The application's look: true is light, false (the default) dark.
    Q_PROPERTY(bool lightMode READ lightMode WRITE setLightMode NOTIFY appearanceChanged)
    // "light" or "dark".
    Q_PROPERTY(QString colorScheme READ colorScheme NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBg READ ploxenBg NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBgLight READ ploxenBgLight NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBorder READ ploxenBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenText READ ploxenText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenTextMuted READ ploxenTextMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenAccent READ ploxenAccent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenGreen READ ploxenGreen NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenCyan READ ploxenCyan NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBg925 READ ploxenBg925 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBg850 READ ploxenBg850 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenChromeBase READ ploxenChromeBase NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenPageBase READ ploxenPageBase NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenHomeMeetingBase READ ploxenHomeMeetingBase NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenSidebarBase READ ploxenSidebarBase NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenSidebarActive READ ploxenSidebarActive NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenSidebarHover READ ploxenSidebarHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBorder5 READ ploxenBorder5 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBorder10 READ ploxenBorder10 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenTextSecondary READ ploxenTextSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenBlue READ ploxenBlue NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenRed READ ploxenRed NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenYellow READ ploxenYellow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenOverviewBorder READ ploxenOverviewBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenOverviewMutedText READ ploxenOverviewMutedText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenOverviewIconBackground READ ploxenOverviewIconBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ploxenContrast READ ploxenContrast NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral950 READ neutral950 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral925 READ neutral925 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral900 READ neutral900 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral850 READ neutral850 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral800 READ neutral800 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral750 READ neutral750 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral700 READ neutral700 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral600 READ neutral600 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral500 READ neutral500 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral400 READ neutral400 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral300 READ neutral300 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral200 READ neutral200 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor trueBlack READ trueBlack NOTIFY appearanceChanged)
    Q_PROPERTY(ploxen::ThemeColors* lightColors READ lightColors CONSTANT)
    Q_PROPERTY(ploxen::ThemeColors* darkColors READ darkColors CONSTANT)
    // The scales, as maps keyed by token name: Theme.spacing.lg, Theme.typography.body,
    // Theme.cornerRadius.md, Theme.animationDuration.fast (seconds).
    Q_PROPERTY(QVariantMap spacing READ spacing CONSTANT)
    Q_PROPERTY(QVariantMap typography READ typography CONSTANT)
    Q_PROPERTY(QVariantMap cornerRadius READ cornerRadius CONSTANT)
    Q_PROPERTY(QVariantMap animationDuration READ animationDuration CONSTANT)
    // PloxenAnimation: name → {kind: "curve"|"spring", duration (ms), bezierCurve, response,
    // dampingFraction}; easeInOut etc. are QML bezier lists of the standard curves.
    Q_PROPERTY(QVariantMap animation READ animation CONSTANT)
    Q_PROPERTY(QVariantList easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(QVariantList easeIn READ easeIn CONSTANT)
    Q_PROPERTY(QVariantList easeOut READ easeOut CONSTANT)
    // Platform switches (see PlatformVisuals), read when the theme is asked.
    Q_PROPERTY(bool allowsIdleRepeatAnimations READ allowsIdleRepeatAnimations CONSTANT)
    Q_PROPERTY(bool suppressChromeButtonFocus READ suppressChromeButtonFocus CONSTANT)
    Q_PROPERTY(bool prefersReducedCompositorEffects READ prefersReducedCompositorEffects CONSTANT)
    // True where shader effects (blur, drop shadows) render: false under the software renderer.
    Q_PROPERTY(bool shaderEffectsAvailable READ shaderEffectsAvailable CONSTANT)

public:
    // The application's theme; tests may build their own.
    static Theme& shared();

    // Starts in dark and creates both fixed palettes as children. An instance made this way is
    // separate from shared(): setting its appearance affects only views bound to it.
    explicit Theme(QObject* parent = nullptr);
    ~Theme() override;

    Appearance appearance() const { return appearance_; }
    // Derived from appearance_ rather than stored, so it cannot disagree with appearance() or
    // colorScheme().
    bool lightMode() const { return appearance_ == Appearance::light; }
    // Applying the appearance already in force changes nothing and notifies nobody.
    void setLightMode(bool light);
    // The single place where appearance_ changes; setLightMode() goes through it too. It must be
    // called on the main thread, and it emits appearanceChanged once for each real change.
    void setAppearance(Appearance appearance);
    QString colorScheme() const;
    // Reads the appearance in force at the time of the call. A caller in C++ that keeps the
    // returned QColor holds a copy that does not follow a later switch, and has to ask again on
    // appearanceChanged.
    QColor color(ColorToken token) const { return ThemePalette::resolve(token, appearance_); }
    // A token by name for the appearance in force; an unknown name gives an invalid colour.
    Q_INVOKABLE QColor token(const QString& name) const;
    // A colour with its alpha multiplied by `opacity` (QML: Theme.alpha(Theme.ploxenBlue, 0.3)).
    Q_INVOKABLE QColor alpha(const QColor& color, double opacity) const;
    // A count with its noun, singular for one (QML: Theme.countText(n, "word", "words")).
    Q_INVOKABLE QString countText(double count, const QString& singular, const QString& plural) const;

    // The pointer stays the same for the life of the theme, which is why its property is CONSTANT.
    // The theme owns the object, so callers must not delete it.
    ThemeColors* lightColors() const { return lightColors_; }
    ThemeColors* darkColors() const { return darkColors_; }
    // The maps and lists are built anew on every call, so C++ code that reads several entries does
    // better to keep one result. Changing a returned map has no effect on the theme.
    static QVariantMap spacing();
    static QVariantMap typography();
    static QVariantMap cornerRadius();
    static QVariantMap animationDuration();
    // Each entry is itself a map, read in QML as Theme.animation.fast.duration, for example, once
    // its kind is known to be a curve.
    static QVariantMap animation();
    static QVariantList easeInOut();
    static QVariantList easeIn();
    static QVariantList easeOut();
    // The property for this switch is CONSTANT, so QML bindings are not told if PlatformVisuals
    // later gives a different answer. The same holds for the three switches below.
    static bool allowsIdleRepeatAnimations();
    static bool suppressChromeButtonFocus();
    static bool prefersReducedCompositorEffects();
    static bool shaderEffectsAvailable();

    // These getters mirror the ones in ThemeColors, but their result depends on the current
    // appearance, so their properties must keep the NOTIFY clause; without it a binding would hold
    // the colour of the old appearance after a switch.
    QColor ploxenBg() const { return color(ColorToken::ploxenBg); }
    QColor ploxenBgLight() const { return color(ColorToken::ploxenBgLight); }
    QColor ploxenBorder() const { return color(ColorToken::ploxenBorder); }
    QColor ploxenText() const { return color(ColorToken::ploxenText); }
    QColor ploxenTextMuted() const { return color(ColorToken::ploxenTextMuted); }
    QColor ploxenAccent() const { return color(ColorToken::ploxenAccent); }
    QColor ploxenGreen() const { return color(ColorToken::ploxenGreen); }
    QColor ploxenCyan() const { return color(ColorToken::ploxenCyan); }
    QColor ploxenBg925() const { return color(ColorToken::ploxenBg925); }
    QColor ploxenBg850() const { return color(ColorToken::ploxenBg850); }
    QColor ploxenChromeBase() const { return color(ColorToken::ploxenChromeBase); }
    QColor ploxenPageBase() const { return color(ColorToken::ploxenPageBase); }
    QColor ploxenHomeMeetingBase() const { return color(ColorToken::ploxenHomeMeetingBase); }
    QColor ploxenSidebarBase() const { return color(ColorToken::ploxenSidebarBase); }
    QColor ploxenSidebarActive() const { return color(ColorToken::ploxenSidebarActive); }
    // Weaker than ploxenSidebarActive in both appearances: 0.04 against 0.075 on light and 0.042
    // against 0.065 on dark. This keeps a hovered row distinct from the active one.
    QColor ploxenSidebarHover() const { return color(ColorToken::ploxenSidebarHover); }
    QColor ploxenBorder5() const { return color(ColorToken::ploxenBorder5); }
    QColor ploxenBorder10() const { return color(ColorToken::ploxenBorder10); }
    QColor ploxenTextSecondary() const { return color(ColorToken::ploxenTextSecondary); }
    QColor ploxenBlue() const { return color(ColorToken::ploxenBlue); }
    QColor ploxenRed() const { return color(ColorToken::ploxenRed); }
    // On light this is the dark ochre 9A 67 00, far from the bright FE BC 2E used on dark.
    QColor ploxenYellow() const { return color(ColorToken::ploxenYellow); }
    QColor ploxenOverviewBorder() const { return color(ColorToken::ploxenOverviewBorder); }
    // Opaque on light, but on dark it is the muted text colour at 0.72 alpha, so there the result
    // also depends on the surface beneath it.
    QColor ploxenOverviewMutedText() const { return color(ColorToken::ploxenOverviewMutedText); }
    QColor ploxenOverviewIconBackground() const { return color(ColorToken::ploxenOverviewIconBackground); }
    QColor ploxenContrast() const { return color(ColorToken::ploxenContrast); }
    QColor neutral950() const { return color(ColorToken::neutral950); }
    QColor neutral925() const { return color(ColorToken::neutral925); }
    QColor neutral900() const { return color(ColorToken::neutral900); }
    QColor neutral850() const { return color(ColorToken::neutral850); }
    QColor neutral800() const { return color(ColorToken::neutral800); }
    QColor neutral750() const { return color(ColorToken::neutral750); }
    QColor neutral700() const { return color(ColorToken::neutral700); }
    QColor neutral600() const { return color(ColorToken::neutral600); }
    // Matches ploxenTextSecondary on light only; on dark it is 92 against 88. neutral400 and
    // ploxenTextMuted are related in the same way, so these tokens are not interchangeable.
    QColor neutral500() const { return color(ColorToken::neutral500); }
    QColor neutral400() const { return color(ColorToken::neutral400); }
    QColor neutral300() const { return color(ColorToken::neutral300); }
    QColor neutral200() const { return color(ColorToken::neutral200); }
    QColor trueBlack() const { return color(ColorToken::trueBlack); }

Q_SIGNALS:
    // Carries no value; receivers read the getters again. It is emitted after appearance_ has been
    // updated, so they get the new colours.
    void appearanceChanged();

private:
    // The starting value, which no constructor overrides. A first setAppearance(dark) therefore
    // emits nothing.
    Appearance appearance_ = Appearance::dark;
    // Both palettes are freed through the QObject parent link, so the destructor has no delete of
    // its own.
    ThemeColors* lightColors_;
    ThemeColors* darkColors_;
};

}  // namespace ploxen
