#include "ui/overlay/OverlayHintPillContent.h"

#include "text/TextTools.h"
#include "ui/overlay/TrustStateWording.h"

namespace ploxen::OverlayHintPillContent {

QString defaultText(OverlayHintPillStyle style)
{
    switch (style) {
    case OverlayHintPillStyle::processing: return QStringLiteral("Processing");
    case OverlayHintPillStyle::notice: return QStringLiteral("Heads up");
    case OverlayHintPillStyle::failure: return QStringLiteral("Something went wrong");
    case OverlayHintPillStyle::success: return QStringLiteral("Done");
    }
    return QStringLiteral("Processing");
}

QString displayText(const QString& text, OverlayHintPillStyle style)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return defaultText(style);
    if (const auto state = TrustStateWording::fromRawState(trimmed))
        return TrustStateWording::label(*state);
    return compactHint(trimmed);
}

QString compactHint(const QString& text)
{
    if (TextTools::graphemeCount(text) <= kMaximumHintCharacters)
        return text;
    const QString cut = TextTools::leadingGraphemes(text, kMaximumHintCharacters);
    qsizetype lastSpace = -1;
    for (qsizetype i = cut.size() - 1; i >= 0; --i) {
        if (cut.at(i).isSpace()) {
            lastSpace = i;
            break;
        }
    }
    const QString kept = lastSpace >= 0 ? cut.left(lastSpace).trimmed() : cut;
    return kept + QChar(0x2026);
}

}  // namespace ploxen::OverlayHintPillContent
