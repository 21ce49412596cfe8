#pragma once

// The research panel's and the clarification panel's sizes and places, and which links they open.
// Pure functions over values. Screen coordinates grow downwards here (the notch's own geometry), so
// "below the notch" is a larger y.

#include "research/ResearchRecords.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ploxen::NotchResearchPanelLayout {

inline constexpr double panelWidth = 620;
inline constexpr double panelHorizontalPadding = 32;
inline constexpr double fullWidth = panelWidth + 2 * panelHorizontalPadding;  // 684

// The content height c of the panel before the notch's height and the bottom allowance.
double contentHeight(ResearchDisplayMode mode, int resultCount, const std::optional<HowToGuide>& guide,
                     const std::optional<FactualAnswer>& answer, bool hasMapPreview);
// The whole panel: c + the notch's dead-space height + the bottom allowance.
double panelHeight(ResearchDisplayMode mode, int resultCount, const std::optional<HowToGuide>& guide,
                   const std::optional<FactualAnswer>& answer, bool hasMapPreview, double deadspaceHeight);
// The panel for a body (everything below the notch: header and content) of `bodyHeight` as the
// view measured it: the body as tall as its cards, within the mode's limits (the content scrolls
// beyond the largest), plus the notch's dead-space height.
double fittedPanelHeight(ResearchDisplayMode mode, double bodyHeight, double deadspaceHeight);
// "Answer", "How-To Guide" or "Research Results".
QString title(ResearchDisplayMode mode);

// Only web addresses leave the panels: http and https with a host. Stored and fetched links may
// carry any scheme (file:, the app's own automation scheme), and those are never handed on.
bool isOpenableLink(const QUrl& url);

// --- The quick clarification panel --------------------------------------------------------------
inline constexpr double clarificationWidth = 512;
inline constexpr double clarificationMargin = 28;
inline constexpr int clarificationMaxOptions = 4;

QStringList displayedOptions(const QStringList& options);
bool shouldShowScroll(const QStringList& options);
// The words the question says were heard.
QString heardText(const QString& question);
double clarificationHeight(const ClarificationPrompt& prompt, double visibleHeight);
// Top-left corner: centred on the notch, 20 below it, kept 28 inside the visible area; where both
// bounds cannot hold, the right and top ones win.
QPointF clarificationOrigin(const QRectF& notch, const QRectF& visible, double height);

}  // namespace ploxen::NotchResearchPanelLayout
