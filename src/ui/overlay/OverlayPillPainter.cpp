#include "ui/overlay/OverlayPillPainter.h"

#include "ui/overlay/OverlayPillFonts.h"
#include "ui/overlay/OverlayPillView.h"
#include "settings/ShortcutCaptions.h"
#include "text/TextTools.h"
#include "ui/theme/CubicBezier.h"
#include "ui/theme/PlatformVisuals.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ploxen {

namespace OverlayPillPalette {

QColor blend(const QColor& base, const QColor& tint, double tintStrength)
{
    const double s = std::clamp(tintStrength, 0.0, 1.0);
    const auto mix = [s](double a, double b) { return (1 - s) * a + s * b; };
    return QColor::fromRgbF(static_cast<float>(mix(base.redF(), tint.redF())), static_cast<float>(mix(base.greenF(), tint.greenF())),
                            static_cast<float>(mix(base.blueF(), tint.blueF())), static_cast<float>(mix(base.alphaF(), tint.alphaF())));
}

}  // namespace OverlayPillPalette

namespace OverlayPillPainter {

namespace {

using namespace OverlayPillPalette;

QColor at(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

void setStops(QGradient& gradient, std::initializer_list<std::pair<double, QColor>> stops)
{
    for (const auto& [location, color] : stops)
        gradient.setColorAt(location, color);
}

// A line of text in a rectangle, cut at its tail when it does not fit.
void drawText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment alignment, bool truncate = true)
{
    const QFontMetricsF metrics(font);
    const QString shown = truncate ? metrics.elidedText(text, Qt::ElideRight, rect.width()) : text;
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    p.restore();
}

// A status or toast text centred in a pill of `width`, `inset` from its ends: on one line of 14
// points, or on two where the pill is tall enough for them and the text needs them.
QRectF statusTextRect(const QRectF& r, double inset)
{
    const bool twoLines = r.height() >= OverlayPillView::twoLineHeight - 0.5;
    const double height = twoLines ? 2 * OverlayPillView::statusLineHeight : OverlayPillView::statusLineHeight;
    return QRectF(r.left() + inset, r.center().y() - height / 2, r.width() - 2 * inset, height);
}

void drawStatusText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color)
{
    const QStringList lines = rect.height() > OverlayPillView::statusLineHeight + 0.5
                                  ? OverlayPillPainter::fittedLines(text, font, rect.width())
                                  : QStringList{text};
    const double lineHeight = rect.height() / lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i)
        drawText(p, QRectF(rect.left(), rect.top() + i * lineHeight, rect.width(), lineHeight), lines[i], font, color,
                 Qt::AlignHCenter);
}

// The pill surface: two tinted tones top to bottom and a glow at each end.
void drawSubtlePillBackground(QPainter& p, const OverlayPillView& view, const QRectF& r, const QPainterPath& path, double e)
{
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    const bool resting = OverlayStates::isResting(view.state());
    const double k = resting ? 0.22 : 0.28;
    QColor top = resting ? blend(idleColor, pillSurfaceTeal, 0.062) : blend(bgColor, pillSurfacePurple, 0.062);
    QColor bottom = resting ? blend(bgColor, pillSurfacePurple, 0.054) : blend(idleColor, pillSurfaceTeal, 0.054);
    top = at(top, 0.992 * e);
    bottom = at(bottom, 0.996 * e);
    QLinearGradient surface(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    setStops(surface, {{0, top}, {1, bottom}});
    p.fillRect(r, surface);

    QRadialGradient left(QPointF(r.left() + 0.2 * r.width(), r.center().y()), 0.62 * r.width(),
                         QPointF(r.left() + 0.2 * r.width(), r.center().y()), 1);
    setStops(left, {{0, at(pillSurfaceTeal, 0.18 * k * e)}, {1, at(pillSurfaceTeal, 0)}});
    p.fillRect(r, left);
    QRadialGradient right(QPointF(r.right() - 0.16 * r.width(), r.center().y()), 0.58 * r.width(),
                          QPointF(r.right() - 0.16 * r.width(), r.center().y()), 1);
    setStops(right, {{0, at(pillSurfacePurple, 0.16 * k * e)}, {1, at(pillSurfacePurple, 0)}});
    p.fillRect(r, right);
    p.restore();
}

void drawInnerAurora(QPainter& p, const OverlayPillView& view, const QRectF& r, const QPainterPath& path)
{
    const bool recording = OverlayStates::isRecording(view.state());
    const bool dissolving = view.state() == OverlayState::processing && view.isBorderDissolving();
    if (!recording && !dissolving)
        return;
    const double w = r.width();
    const double h = r.height();
    const double phase = view.animationPhase();
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    if (dissolving) {
        const double v = std::sin(easeOutCubic(view.borderDissolveProgress()) * std::numbers::pi) * 0.3;
        if (v > 0.004) {
            const double shift = w * std::sin(phase * 0.18) * 0.22;
            QLinearGradient sweep(QPointF(r.left() - 0.2 * w + shift, r.bottom()), QPointF(r.right() + 0.2 * w + shift, r.top()));
            setStops(sweep, {{0, at(recordingTealColor, 0)}, {0.3, at(recordingTealGlowColor, 0.85 * v)}, {0.52, at(auroraMint, v)},
                             {0.74, at(auroraLavender, 0.45 * v)}, {1, at(recordingTealColor, 0)}});
            p.fillRect(r, sweep);
        }
    } else {
        const double level = std::clamp(static_cast<double>(view.audioLevel()), 0.0, 1.0);
        const double c = 0.08 * level + 0.05 * (0.5 * std::sin(phase * 0.35) + 0.5) + 0.11;
        const double n = h * std::sin(phase * 0.27) * 0.14;
        const double o = w * std::sin(phase * 0.18) * 0.24;
        QLinearGradient first(QPointF(r.left() - 0.2 * w + o, r.bottom() + n), QPointF(r.right() + 0.2 * w + o, r.top() - n));
        setStops(first, {{0, at(recordingTealColor, 0)}, {0.34, at(recordingTealGlowColor, 0.85 * c)}, {0.58, at(auroraMint, c)},
                         {1, at(recordingTealColor, 0)}});
        p.fillRect(r, first);
        const double c2 = 0.62 * c;
        const double s = w * std::cos(phase * 0.11 + 1.7) * 0.3;
        QLinearGradient second(QPointF(r.left() - 0.25 * w + s, r.top()), QPointF(r.right() + 0.25 * w + s, r.bottom()));
        setStops(second, {{0, at(auroraLavender, 0)}, {0.4, at(auroraMint, 0.7 * c2)}, {0.66, at(auroraLavender, c2)},
                          {1, at(auroraLavender, 0)}});
        p.fillRect(r, second);
    }
    p.restore();
}

void drawGradientRing(QPainter& p, const OverlayPillView& view, const QRectF& r, bool dissolvingRing)
{
    const bool recording = OverlayStates::isRecording(view.state());
    const double base = recording ? (view.isHovered() ? 0.98 : 0.92) : 0.9;
    const double o = base * (dissolvingRing ? view.borderFadeOpacity() : 1.0);
    p.save();
    if (dissolvingRing) {
        const QPointF c = r.center();
        p.translate(c);
        p.scale(view.borderFadeScale(), view.borderFadeScale());
        p.translate(-c);
    }
    const QRectF ring = r.adjusted(1.2, 0.65, -1.2, -0.65);
    const QPainterPath ringPath = capsulePath(ring);
    QLinearGradient gradient(QPointF(ring.left() - 0.28 * ring.width(), ring.bottom() - 0.3 * ring.height()),
                             QPointF(ring.right() + 0.28 * ring.width(), ring.top() + 0.3 * ring.height()));
    setStops(gradient, {{0, at(recordingTealGlowColor, 0)},
                        {0.16, at(recordingTealGlowColor, 0.84 * o)},
                        {0.34, at(recordingTealColor, 0.9 * o)},
                        {0.52, at(recordingTealGlowColor, 0.86 * o)},
                        {0.78, at(recordingTealColor, 0.78 * o)},
                        {1, at(recordingTealGlowColor, 0)}});
    const double width = view.state() == OverlayState::locked ? 3.2 : 2.9;
    for (const auto& [lineWidth, alpha] : {std::pair{width, 1.0}, std::pair{width + 0.9, 0.55}}) {
        QPainterPathStroker stroker;
        stroker.setWidth(lineWidth);
        const QPainterPath outline = stroker.createStroke(ringPath);
        p.save();
        p.setOpacity(alpha);
        p.fillPath(outline, gradient);
        p.restore();
    }
    p.restore();
}

void drawReleasePoofBehindPill(QPainter& p, const OverlayPillView& view, const QRectF& r)
{
    const double g = std::pow(1 - std::clamp(view.borderDissolveProgress(), 0.0, 1.0), 3);
    const double a = std::min(view.borderFadeOpacity(), 1.0);
    if (!(a > 0.001))
        return;
    const QPointF c = r.center();
    const QRectF bounds(0, 0, OverlayPillView::viewWidth, OverlayPillView::viewHeight);
    const double room = std::max(0.0, std::min({c.x() - bounds.left(), bounds.right() - c.x(), c.y() - bounds.top(),
                                                bounds.bottom() - c.y()}) - 10);
    if (r.height() >= room)
        return;
    const QColor teal(22, 165, 154);
    const QColor mint(86, 246, 224);
    const double r0 = 0.52 * r.height();
    const double r1 = std::clamp(r.height() * ((1 - g) * 0.85 + 1), r0 + 1, std::max(room, r0 + 1));
    QRadialGradient glow(c, r1, c, r0);
    setStops(glow, {{0, at(mint, 0)}, {0.18, at(mint, 0)}, {0.3, at(mint, 0.38 * a)}, {0.55, at(teal, 0.2 * a)},
                    {0.78, at(mint, 0.08 * a)}, {1, at(mint, 0)}});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(c.x() - r1, c.y() - r1, 2 * r1, 2 * r1), glow);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(capsulePath(r.adjusted(-1, -1, 1, 1)), Qt::black);
    p.restore();
}

void drawHoveredContent(QPainter& p, const OverlayPillView& view, const QRectF& r, const QPainterPath& path, double a)
{
    drawSubtlePillBackground(p, view, r, path, 0.98 * a);
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    const QFont font = OverlayPillFonts::font(10, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString text = hoverHintText();
    const double available = r.width() - 24;
    const double drawn = std::min(available, metrics.horizontalAdvance(text));
    const QRectF rect(r.left() + 12 + (available - drawn) / 2, r.center().y() - metrics.height() / 2, drawn, metrics.height());
    drawText(p, rect, text, font, at(hintColor, 0.9 * a), Qt::AlignHCenter);
    p.restore();
}

void drawIdleDots(QPainter& p, const QRectF& r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(idleDotColor);
    for (double left : {-7.75, -1.25, 5.25})
        p.drawEllipse(QRectF(r.center().x() + left, r.center().y() - 1.25, 2.5, 2.5));
    p.restore();
}

void drawLoadingContent(QPainter& p, const OverlayPillView& view, const QRectF& r, const QPainterPath& path)
{
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    const double x0 = r.left() + 8 + std::max(0.0, (std::max(0.0, r.width() - 16) - 24) / 2);
    for (int k = 0; k < 3; ++k) {
        p.setBrush(at(processingColor, 0.6 + 0.4 * std::sin(2 * view.dotPhase() + 0.8 * k)));
        p.drawEllipse(QRectF(x0 + 10 * k, r.center().y() - 2, 4, 4));
    }
    p.restore();
}

void drawWaveformBars(QPainter& p, const OverlayPillView& view, const QRectF& rect, const Options& options)
{
    const OverlayState state = view.state();
    if (OverlayStates::isRecording(state) && options.hostedWaveformPresent && view.compactWaveform().visible)
        return;
    if (state == OverlayState::success || OverlayStates::isResting(state) || state == OverlayState::loading)
        return;
    const QColor color = OverlayStates::isRecording(state) ? waveColor : errorColor;
    const int n = OverlayPillView::barCount;
    const double left = rect.center().x() - (3.0 * n + 3.0 * (n - 1)) / 2;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < n; ++i) {
        const double height = std::max(0.55 * rect.height() * view.bars()[i], 4.0);
        p.drawRoundedRect(QRectF(left + 6 * i, rect.center().y() - height / 2, 3, height), 1.5, 1.5);
    }
    p.restore();
}

void drawStreamingText(QPainter& p, const OverlayPillView& view, const QRectF& rect)
{
    const QFont font = OverlayPillFonts::font(11, QFont::Medium);
    const QColor base = view.isPartialText() ? partialTextColor : textColor;
    const double e = std::clamp(view.textTransitionProgress(), 0.0, 1.0);
    const auto& previous = view.previousTranscribedText();
    if (previous && !previous->isEmpty() && e < 1) {
        drawText(p, QRectF(rect.left(), rect.center().y() - 7 + 1.5 * e, rect.width(), 14), *previous, font,
                 at(base, base.alphaF() * std::max(1 - e, 0.0)), Qt::AlignLeft);
        drawText(p, QRectF(rect.left(), rect.center().y() - 7 - 2 * (1 - e), rect.width(), 14), view.transcribedText(), font,
                 at(base, base.alphaF() * std::min(0.55 + 0.45 * e, 1.0)), Qt::AlignLeft);
        return;
    }
    drawText(p, QRectF(rect.left(), rect.center().y() - 7, rect.width(), 14), view.transcribedText(), font, base, Qt::AlignLeft);
}

void drawProcessingStatus(QPainter& p, const OverlayPillView& view, const QRectF& r)
{
    const QFont font = OverlayPillFonts::statusFont();
    const QRectF t = statusTextRect(r, 12);
    const QString text = view.processingStatusText();
    drawStatusText(p, t, text, font, processingColor);
    if (!(t.width() > 8 && t.height() > 4) || text.isEmpty())
        return;
    // The shimmer: a soft white band that sweeps across, shown only inside the glyphs.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize size(std::max(1, int(std::ceil(t.width() * dpr))), std::max(1, int(std::ceil(t.height() * dpr))));
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        drawStatusText(maskPainter, QRectF(0, 0, t.width(), t.height()), text, font, Qt::white);
    }
    QImage band(size, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(dpr);
    band.fill(Qt::transparent);
    {
        QPainter bandPainter(&band);
        const double width = std::max(1.4 * t.width(), 210.0);
        const double x = -width + (std::sin(0.38 * view.animationPhase()) + 1) / 2 * (t.width() + 2 * width);
        QLinearGradient gradient(QPointF(x, t.height() / 2), QPointF(x + width, t.height() / 2));
        setStops(gradient, {{0, at(Qt::white, 0)}, {0.2, at(Qt::white, 0.24)}, {0.5, at(Qt::white, 0.92)},
                            {0.8, at(Qt::white, 0.24)}, {1, at(Qt::white, 0)}});
        bandPainter.fillRect(QRectF(0, 0, t.width(), t.height()), gradient);
        bandPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        bandPainter.drawImage(QPointF(0, 0), mask);
    }
    p.drawImage(t.topLeft(), band);
}

void drawExpandedContent(QPainter& p, const OverlayPillView& view, const QRectF& r, const QPainterPath& path,
                         const Options& options)
{
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    switch (view.state()) {
    case OverlayState::success:
        drawStatusText(p, statusTextRect(r, 12).translated(0, 1), view.successStatusText(), OverlayPillFonts::font(11, QFont::Normal),
                       successColor);
        break;
    case OverlayState::processing:
        drawProcessingStatus(p, view, r);
        break;
    case OverlayState::listening:
    case OverlayState::locked:
        drawWaveformBars(p, view, r, options);
        break;
    case OverlayState::recoverable:
    case OverlayState::error:
        if (!view.transcribedText().isEmpty()) {
            drawWaveformBars(p, view, QRectF(r.left() + 16, r.top(), 60, r.height()), options);
            drawStreamingText(p, view, QRectF(r.left() + 88, r.top(), r.width() - 104, r.height()));
        } else {
            drawWaveformBars(p, view, r, options);
        }
        break;
    default:
        break;
    }
    p.restore();
}

void drawLockedContent(QPainter& p, OverlayPillView& view, const QRectF& r, const QPainterPath& path)
{
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    const QFont timeFont = OverlayPillFonts::font(11, QFont::Medium);
    const QString elapsed = view.recordingDurationText();
    const QFontMetricsF timeMetrics(timeFont);
    const QSizeF elapsedSize(timeMetrics.horizontalAdvance(elapsed), timeMetrics.height());
    view.setElapsedTextSize(elapsedSize);
    const auto layout = view.lockedHoverLayout(r, elapsedSize);
    view.setStopButtonRect(layout.stopRect);
    drawText(p, layout.stopRect, QStringLiteral("Stop"), OverlayPillFonts::font(10, QFont::Medium), at(Qt::white, 0.7),
             Qt::AlignHCenter, false);
    drawText(p, layout.timerRect, elapsed, timeFont, QColor::fromRgbF(148 / 255.0, 163 / 255.0, 184 / 255.0, 0.9),
             Qt::AlignRight, false);
    p.restore();
}

void drawToastFullPill(QPainter& p, const OverlayPillView& view, const QRectF& r)
{
    const QPainterPath path = capsulePath(r);
    p.save();
    p.fillPath(path, at(Qt::black, 0.75));
    p.setPen(QPen(at(Qt::white, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
    drawStatusText(p, statusTextRect(r, 10), toastDisplayText(*view.toastText()), OverlayPillFonts::toastFont(),
                   at(Qt::white, 0.9));
}

void drawModeBadge(QPainter& p, OverlayPillView& view)
{
    const std::optional<QRectF> shown = OverlayPillPainter::modeBadgeRect(view);
    view.setModeBadgeRect(shown);
    if (!shown)
        return;
    const QRectF badge = *shown;
    const auto& text = view.modeBadgeText();
    const QFont font = OverlayPillFonts::font(9, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const bool hasIcon = view.modeBadgeIcon() && !view.modeBadgeIcon()->isNull();
    const double width = badge.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(at(Qt::white, 0.08), 1));
    p.setBrush(at(Qt::black, 0.56));
    p.drawRoundedRect(badge, OverlayPillPainter::modeBadgeRadius, OverlayPillPainter::modeBadgeRadius);
    double textLeft = badge.left() + 12;
    if (hasIcon) {
        p.setOpacity(0.9);
        p.drawImage(QRectF(badge.left() + 12, badge.center().y() - 6, 12, 12), *view.modeBadgeIcon());
        p.setOpacity(1);
        textLeft += 17;
    }
    const double textHeight = std::max(std::ceil(metrics.height()), 10.0);
    drawText(p, QRectF(textLeft, badge.center().y() - textHeight / 2, width - (textLeft - badge.left()) - 12, textHeight),
             *text, font, at(Qt::white, 0.78), Qt::AlignHCenter);
    p.restore();
}

}  // namespace

std::optional<QRectF> modeBadgeRect(const OverlayPillView& view)
{
    const auto& text = view.modeBadgeText();
    if (!text || text->isEmpty() || !view.supportsModeBadge() || !OverlayStates::isRecording(view.state()) || view.isToastActive())
        return std::nullopt;
    const QRectF r = view.pillRect();
    const QFontMetricsF metrics(OverlayPillFonts::font(9, QFont::DemiBold));
    const bool hasIcon = view.modeBadgeIcon() && !view.modeBadgeIcon()->isNull();
    const double width = std::max(metrics.horizontalAdvance(*text) + 24 + (hasIcon ? 17 : 0), 21.0);
    const double height = 21;
    // 15 points under the pill, never closer than 2 points to the bottom of the view.
    const double top = std::min(r.bottom() + 15, OverlayPillView::viewHeight - 2 - height);
    return QRectF(r.center().x() - width / 2, top, width, height);
}

QPainterPath capsulePath(const QRectF& rect)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QString toastDisplayText(const QString& text)
{
    return text.trimmed();
}

QStringList fittedLines(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    const QString whole = text.trimmed();
    if (metrics.horizontalAdvance(whole) <= width)
        return {whole};
    // The longest head that fits, ended at a space where one lies in it.
    qsizetype fit = 0;
    while (fit < whole.size() && metrics.horizontalAdvance(whole.left(fit + 1)) <= width)
        ++fit;
    qsizetype cut = whole.lastIndexOf(QLatin1Char(' '), fit);
    if (cut <= 0)
        cut = std::max<qsizetype>(fit, 1);
    const QString first = whole.left(cut).trimmed();
    const QString rest = whole.mid(cut).trimmed();
    return {first, metrics.elidedText(rest, Qt::ElideRight, width)};
}

QString hoverHintText()
{
    return QStringLiteral("%1 to record • Click to open").arg(ShortcutCaptions::action(ShortcutAction::pushToTalk));
}

void paint(QPainter& p, OverlayPillView& view, const Options& options)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRectF(0, 0, OverlayPillView::viewWidth, OverlayPillView::viewHeight), Qt::black);
    p.restore();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF r = view.pillRect();
    const bool stopAvailable = view.state() == OverlayState::locked && view.isHovered();
    if (!stopAvailable)
        view.setStopButtonRect(std::nullopt);
    if (view.isToastActive()) {
        view.setModeBadgeRect(std::nullopt);
        drawToastFullPill(p, view, r);
        return;
    }
    const bool tahoe = PlatformVisuals::isTahoeOrLater();
    if (view.isBorderDissolving() && !view.useSeparatePoofWindow() && !tahoe)
        drawReleasePoofBehindPill(p, view, r);

    const QPainterPath path = capsulePath(r);
    drawSubtlePillBackground(p, view, r, path, 1);
    drawInnerAurora(p, view, r, path);

    // The ring dissolves while the release plays: in the processing look and during the delayed
    // switch, when the pill still shows listening.
    const bool recording = OverlayStates::isRecording(view.state());
    const bool dissolvingRing = (view.state() == OverlayState::processing || recording) && view.isBorderDissolving()
                                && view.borderFadeOpacity() > OverlayPillView::borderVisibilityEpsilon;
    if (!recording && !dissolvingRing) {
        p.save();
        QColor hairline = borderColor;
        hairline.setAlphaF(static_cast<float>(borderColor.alphaF() * (view.isHovered() ? 1.0 : 0.92)));
        p.setPen(QPen(hairline, view.isHovered() ? 1.5 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    } else if (dissolvingRing && tahoe) {
        p.save();
        p.setPen(QPen(at(Qt::white, std::clamp(view.borderFadeOpacity(), 0.0, 1.0)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    } else {
        drawGradientRing(p, view, r, dissolvingRing);
    }

    switch (view.state()) {
    case OverlayState::mini:
        if (view.hoverOpacity() > 0.01)
            drawHoveredContent(p, view, r, path, view.hoverOpacity());
        break;
    case OverlayState::idle:
        if (view.hoverOpacity() > 0.01)
            drawHoveredContent(p, view, r, path, view.hoverOpacity());
        else
            drawIdleDots(p, r);
        break;
    case OverlayState::loading:
        drawLoadingContent(p, view, r, path);
        break;
    case OverlayState::locked:
        if (stopAvailable)
            drawLockedContent(p, view, r, path);
        else
            drawExpandedContent(p, view, r, path, options);
        break;
    default:
        drawExpandedContent(p, view, r, path, options);
        break;
    }
    drawModeBadge(p, view);
}

}  // namespace OverlayPillPainter

}  // namespace ploxen
