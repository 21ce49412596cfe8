#include "dictation/completion/StreamingPreviewPatchCalculator.h"

#include "dictation/completion/UserPerceivedCharacters.h"

#include <QStringList>

#include <algorithm>

namespace ploxen {

std::optional<StreamingPreviewPatchCalculator::Patch> StreamingPreviewPatchCalculator::patch(const QString& from,
                                                                                             const QString& to)
{
    const QString previous = from.trimmed();
    const QString next = to.trimmed();
    if (previous == next)
        return std::nullopt;

    const QStringList previousCharacters = UserPerceivedCharacters::split(previous);
    const QStringList nextCharacters = UserPerceivedCharacters::split(next);
    Patch out;
    out.previousCharacterCount = int(previousCharacters.size());
    out.nextCharacterCount = int(nextCharacters.size());

    const qsizetype limit = std::min(previousCharacters.size(), nextCharacters.size());
    qsizetype shared = 0;
    while (shared < limit && previousCharacters[shared] == nextCharacters[shared])
        ++shared;
    out.preservedPrefixCharacterCount = int(shared);
    out.deleteCharacterCount = int(previousCharacters.size() - shared);
    out.insertionText = nextCharacters.mid(shared).join(QString());
    return out;
}

QString StreamingPreviewPatchCalculator::applied(const QString& previous, const Patch& patch)
{
    const QStringList characters = UserPerceivedCharacters::split(previous.trimmed());
    const qsizetype kept = std::max<qsizetype>(0, characters.size() - patch.deleteCharacterCount);
    return characters.mid(0, kept).join(QString()) + patch.insertionText;
}

}  // namespace ploxen
