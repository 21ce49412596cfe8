/*
 * Builds a replacement target only from complete evidence about another application's window, and
 * otherwise yields none.
 */
#include "input/capture/ExactTextReplacementTarget.h"

#include "input/capture/SelectionCapture.h"

namespace ploxen {

std::optional<ExactTextReplacementTarget> ExactTextReplacementTarget::make(const std::optional<QString>& bundleIdentifier,
                                                                           std::optional<qint32> processIdentifier,
                                                                           const std::optional<QString>& windowTitle)
{
    if (!processIdentifier || *processIdentifier < 1)
        return std::nullopt;
    const QString identifier = bundleIdentifier ? bundleIdentifier->trimmed() : QString();
    const QString title = windowTitle ? windowTitle->trimmed() : QString();
    // Blankness is tested after trimming, so a title of spaces is refused too. The trimmed strings
    // are the ones stored, so outer whitespace cannot make two targets compare unequal.
    if (identifier.isEmpty() || title.isEmpty() || SelectionCapture::isPloxen(identifier))
        return std::nullopt;
    return ExactTextReplacementTarget{identifier, *processIdentifier, title};
}

}  // namespace ploxen
