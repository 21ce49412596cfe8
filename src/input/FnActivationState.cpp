/*
 * Renders a gesture state as log text, adding the start time or chord only for the states that
 * carry one.
 */
#include "input/FnActivationState.h"

namespace ploxen {
namespace {

QString seconds(double value)
{
    // Whole values keep one decimal ("10.0"), the way the original descriptions read.
    QString text = QString::number(value, 'g', 15);
    // Only plain integers gain the suffix: 10 becomes "10.0", while 10.22 has its point already.
    // The 'e' test spares exponents such as 1e+20, and 'n' matches both "nan" and "inf".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

QString describe(const FnActivationState& state)
{
    switch (state.kind) {
    case FnActivationState::Kind::holding:
        return QStringLiteral("holding(startedAt: %1)").arg(seconds(state.startedAt));
    case FnActivationState::Kind::recording:
        return QStringLiteral("recording(startedAt: %1)").arg(seconds(state.startedAt));
    case FnActivationState::Kind::comboActive:
        return QStringLiteral("comboActive(%1)").arg(toString(state.combo));
    case FnActivationState::Kind::idle:
        return QStringLiteral("idle");
    case FnActivationState::Kind::locked:
        return QStringLiteral("locked");
    }
    return {};
}

}  // namespace ploxen
