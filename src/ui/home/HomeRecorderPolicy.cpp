/*
 * Maps state words, microphone levels and language codes to what the card shows, with two fixed
 * lists as its only data. footer() depends on processingPhaseLabel(), so a state given a label
 * there also changes the footer.
 */
#include "ui/home/HomeRecorderPolicy.h"

#include "ui/overlay/TrustStateWording.h"

#include <algorithm>
#include <cmath>

namespace ploxen::HomeRecorderPolicy {

std::optional<QString> processingPhaseLabel(const QString& appState)
{
    const QString state = appState.trimmed().toLower();
    if (state == QLatin1String("processing"))
        return QStringLiteral("Processing...");
    const auto trust = TrustStateWording::fromRawState(state);
    if (!trust)
        return std::nullopt;
    switch (*trust) {
    case TrustStateLanguage::listening:
    case TrustStateLanguage::planning:
    case TrustStateLanguage::searching:
    case TrustStateLanguage::acting:
    case TrustStateLanguage::verifying:
        return TrustStateWording::progressLabel(*trust);
    // Known words, but not work in progress: with no label, the footer falls back to the lock
    // hint.
    case TrustStateLanguage::done:
    case TrustStateLanguage::error:
        break;
    }
    return std::nullopt;
}

Footer footer(bool isRecording, const QString& appState)
{
    if (isRecording)
        return Footer::waveform;
    return processingPhaseLabel(appState) ? Footer::phase : Footer::lockHint;
}

double waveformLevel(double level)
{
    // NaN would pass the `<= 0` test and then come out of std::min unchanged, so it is caught
    // first. Infinity gives 0 too, not 1.
    if (!std::isfinite(level) || level <= 0)
        return 0;
    // 0.03 gives 0.3; from 0.1 upward the result stays 1.
    return std::min(level * 10, 1.0);
}

const QStringList& languageCodes()
{
    static const QStringList codes{QStringLiteral("auto"), QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
                                   QStringLiteral("fr"),   QStringLiteral("ja"), QStringLiteral("zh")};
    return codes;
}

QString languageName(const QString& code)
{
    // Paired with languageCodes() by position: "de" is at index 2, as is "Deutsch". A code added
    // there needs its name at the same place here, or names.at() goes wrong.
    static const QStringList names{QStringLiteral("Auto"),     QStringLiteral("English (US)"), QStringLiteral("Deutsch"),
                                   QStringLiteral("Español"),  QStringLiteral("Français"),     QStringLiteral("日本語"),
                                   QStringLiteral("中文")};
    const qsizetype at = languageCodes().indexOf(code);
    return at >= 0 ? names.at(at) : code.toUpper();
}

}  // namespace ploxen::HomeRecorderPolicy
