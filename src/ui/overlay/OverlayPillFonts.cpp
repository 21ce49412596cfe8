#include "ui/overlay/OverlayPillFonts.h"

#include <QFontDatabase>

namespace ploxen::OverlayPillFonts {

namespace {

QString& pillFontFamilyOverride()
{
    static QString family;
    return family;
}

}  // namespace

QFont font(double pixelSize, QFont::Weight weight)
{
    QFont f = pillFontFamilyOverride().isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                                 : QFont(pillFontFamilyOverride());
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

QFont statusFont()
{
    return font(11, QFont::Medium);
}

QFont toastFont()
{
    return font(10, QFont::DemiBold);
}

void setFamilyForTesting(const QString& family)
{
    pillFontFamilyOverride() = family;
}

}  // namespace ploxen::OverlayPillFonts
