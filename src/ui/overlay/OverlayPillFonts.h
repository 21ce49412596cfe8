#pragma once

// The pill's fonts: the desktop's general font family in the pixel sizes and weights the pill's
// texts use (a design point is one logical pixel here). Tests and screenshots pin the family.

#include <QFont>
#include <QString>

namespace ploxen::OverlayPillFonts {

QFont font(double pixelSize, QFont::Weight weight);
// 11 px medium: the status texts, and what status pill widths are measured in.
QFont statusFont();
// 10 px demibold: the toasts.
QFont toastFont();
// The family in use; empty: the desktop's general font.
void setFamilyForTesting(const QString& family);

}  // namespace ploxen::OverlayPillFonts
