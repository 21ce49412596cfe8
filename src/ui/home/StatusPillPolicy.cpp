/*
 * Maps the home page's state word to the pill's text, dot and shimmer and to the hint below it.
 * Each function normalises the word itself, so callers may pass it raw. Text and dot ask
 * TrustStateWording first and fall back to their own rule for "processing", whereas shimmer and
 * hint compare exact words.
 */
#include "ui/home/StatusPillPolicy.h"

#include "ui/overlay/TrustStateWording.h"

#include <QStringList>

namespace ploxen::StatusPillPolicy {

QString normalized(const QString& appState)
{
    return appState.trimmed().toLower();
}

QString statusText(const QString& appState)
{
    const QString s = normalized(appState);
    // The shared wording wins; only a word it does not know reaches the fallback, where anything
    // but "processing" reads as "Idle".
    if (const auto state = TrustStateWording::fromRawState(s))
        return TrustStateWording::label(*state);
    return s == QLatin1String("processing") ? QStringLiteral("Processing") : QStringLiteral("Idle");
}

Dot dot(const QString& appState)
{
    const QString s = normalized(appState);
    if (const auto state = TrustStateWording::fromRawState(s)) {
        // Lists the states without a default, so a compiler that warns about unhandled enum values
        // can point out a newly added one. A state matched by no case would drop to the last line
        // and turn gray.
        switch (*state) {
        case TrustStateLanguage::listening:
        case TrustStateLanguage::done:
            return Dot::green;
        case TrustStateLanguage::error:
            return Dot::red;
        case TrustStateLanguage::planning:
        case TrustStateLanguage::searching:
        case TrustStateLanguage::acting:
        case TrustStateLanguage::verifying:
            return Dot::cyan;
        }
    }
    return s == QLatin1String("processing") ? Dot::cyan : Dot::gray;
}

bool shimmers(const QString& appState)
{
    static const QStringList words{QStringLiteral("processing"), QStringLiteral("planning"), QStringLiteral("searching"),
                                   QStringLiteral("acting"),     QStringLiteral("verifying"), QStringLiteral("loading")};
    return words.contains(normalized(appState));
}

QString hintText(const QString& appState, bool hovering)
{
    const QString s = normalized(appState);
    // The words are the same nine as in showsHint's list. Keep the two in step: a word added only
    // there would show an empty line when the pointer is away.
    static const QList<std::pair<QString, QString>> hints{
        {QStringLiteral("recording"), QStringLiteral("Press ESC to cancel")},
        {QStringLiteral("locked"), QStringLiteral("Locked mode • Press ESC to stop")},
        {QStringLiteral("planning"), QStringLiteral("Planning next steps...")},
        {QStringLiteral("searching"), QStringLiteral("Searching sources and files...")},
        {QStringLiteral("acting"), QStringLiteral("Running tools safely...")},
        {QStringLiteral("verifying"), QStringLiteral("Verifying result before reply...")},
        {QStringLiteral("processing"), QStringLiteral("Processing your transcription...")},
        {QStringLiteral("loading"), QStringLiteral("Loading models...")},
        {QStringLiteral("error"), QStringLiteral("Click to retry")},
    };
    for (const auto& [word, hint] : hints) {
        if (s == word)
            return hint;
    }
    // Other words have a hint only under the pointer: "success" gives an empty string without
    // hovering and "Click orb to record again" with it.
    if (!hovering)
        return {};
    return s == QLatin1String("success") ? QStringLiteral("Click orb to record again") : QStringLiteral("Click orb to start recording");
}

bool showsHint(const QString& appState, bool hovering)
{
    static const QStringList always{QStringLiteral("recording"), QStringLiteral("locked"),    QStringLiteral("processing"),
                                    QStringLiteral("planning"),  QStringLiteral("searching"), QStringLiteral("acting"),
                                    QStringLiteral("verifying"), QStringLiteral("loading"),   QStringLiteral("error")};
    // Hovering is enough for any word, since hintText then has a text for each, unknown ones
    // included.
    return hovering || always.contains(normalized(appState));
}

}  // namespace ploxen::StatusPillPolicy
