#pragma once

// The notes board's constants and pure decisions: the paging window, the estimated card height
// that balances the three masonry columns, the column for the next card and the chip under a
// drag point. No state; main thread or any.

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen::NotesCollectionPresentationPolicy {

inline constexpr int initialVisibleNotes = 24;
inline constexpr int visibleNotesStep = 18;
inline constexpr int prefetchDistance = 6;
inline constexpr int maximumBodyLines = 12;
inline constexpr double dragHoverScale = 0.2;
inline constexpr double dragDropScale = 0.04;
inline constexpr double dropAnimationDuration = 0.24;
// With the desktop's reduce-motion setting on, the drop clears sooner and without animation.
inline constexpr double reducedMotionDropDuration = 0.12;
inline constexpr double committedDropPulseDuration = 0.62;
// How far outside a chip a drag point still counts as on it.
inline constexpr double dragHitMargin = 6;

int initialVisibleCount(int total);
int nextVisibleCount(int current, int total);
bool shouldPrefetch(const QUuid& appeared, const QList<QUuid>& noteIds);
bool shouldCommitCategoryDrop(const QString& sourceCategory, const std::optional<QString>& targetCategory);
// 76 + 19 per body line (a line feed starts a line; 44 characters a line; 1 to 12 lines), the
// tasks (38 + 30 each for 1 to 4, 158 above) and 34 for the tags row.
double estimatedCardHeight(const QString& text, int taskCount, bool showsTags);
// The first lowest column; 0 for none or one.
int masonryColumnIndex(const QList<double>& columnHeights);
// The chip whose frame, grown by the hit margin and cut to the visible bounds, holds the point;
// the nearest centre wins where several do, then the name first in numeric, case-insensitive
// order (a code-unit tie-break for names that order equal).
std::optional<QString> dragTargetCategory(QPointF point, const QMap<QString, QRectF>& categoryFrames, const QRectF& visibleBounds);

// The one-line summary the drag ghost shows of a note's text: trimmed, every run of white space
// one blank, and from 421 characters on its first 417 followed by "...".
QString dragSummary(const QString& text);

// Where the drag ghost rests. `state` is "free", "hovering" or "dropping"; `chip` the frame of the
// chip hovered or dropped into, when known; an empty container keeps no edges.
struct GhostPlacement {
    bool shown = false;
    double x = 0, y = 0, width = 360, scale = 1, opacity = 0.96;
    // Its shadow: black at this opacity, blurred over this radius, this far down.
    double shadowOpacity = 0.40, shadowRadius = 20, shadowY = 10;
    friend bool operator==(const GhostPlacement&, const GhostPlacement&) = default;
};
inline constexpr double ghostCardHeight = 188;
GhostPlacement ghostPlacement(const QString& state, const std::optional<QPointF>& pointer, QSizeF container,
                              const std::optional<QRectF>& chip);

}  // namespace ploxen::NotesCollectionPresentationPolicy
