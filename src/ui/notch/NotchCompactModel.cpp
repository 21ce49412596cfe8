/*
 * Derives from a model's fields when the capsule animates, what it highlights and how wide its
 * text area is, storing nothing. Pausing and work in progress are partly read out of the status
 * text, so rewording that text can change the orb and the shimmer. The orb needs a progress phase
 * to be active, while the shimmer runs with a phase or without one.
 */
#include "ui/notch/NotchCompactModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ploxen {

QString NotchCompactModel::changeKey() const
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{leadingIcon, hoverHintText.value_or(QString()), flag(isExpandable), flag(isTimerCancelable),
                       progressPhase ? progressPhase->description() : QStringLiteral("none")}
        .join(QLatin1Char('|'));
}

bool NotchCompactModel::isPaused() const
{
    return trailingText.toLower().contains(QStringLiteral("paused"));
}

bool NotchCompactModel::isOrbActive() const
{
    return progressPhase && !isPaused() && leadingWaveLevel > 0.12;
}

bool NotchCompactModel::isShimmerActive() const
{
    // A phase settles it before the text is read, so a paused text with a phase still shimmers
    // although the orb rests.
    if (progressPhase)
        return true;
    const QString lowered = trailingText.toLower();
    // Matched anywhere in the lowered text, so stems do: "synth" covers "Synthesizing".
    static const QStringList kWorking{QStringLiteral("loading"), QStringLiteral("research"), QStringLiteral("finding"),
                                      QStringLiteral("collect"),  QStringLiteral("search"),   QStringLiteral("synth"),
                                      QStringLiteral("verif"),    QStringLiteral("processing"), QStringLiteral("…"),
                                      QStringLiteral("...")};
    return std::any_of(kWorking.begin(), kWorking.end(), [&](const QString& word) { return lowered.contains(word); });
}

double notchTrailingWidth(const NotchCompactModel& model)
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    // The digits of a running time must not make the text area breathe.
    font.setStyleHint(QFont::Monospace);
    const double text = QFontMetricsF(font).horizontalAdvance(model.trailingText);
    // A text 50 wide gives 74, or 100 with the cancel button; one 130 wide gives 154 and is held
    // at 148.
    const double width = std::ceil(text + 24 + (model.isTimerCancelable ? 26 : 0));
    return std::clamp(width, 60.0, 148.0);
}

}  // namespace ploxen
