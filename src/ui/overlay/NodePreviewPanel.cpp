#include "ui/overlay/NodePreviewPanel.h"

#include "platform/BoundedText.h"

namespace ploxen {

std::pair<QString, int> NodePreviewPanel::shownText(const QString& text)
{
    if (!BoundedText::exceeds(text, shownCharacterLimit))
        return {text, BoundedText::wordCount(text)};
    const QString shown = BoundedText::head(text, shownCharacterLimit) + QStringLiteral("…");
    return {shown, BoundedText::wordCount(shown)};
}

}  // namespace ploxen
