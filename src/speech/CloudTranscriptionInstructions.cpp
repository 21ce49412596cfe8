#include "speech/CloudTranscriptionInstructions.h"

#include <QTextBoundaryFinder>

namespace ploxen::CloudTranscriptionInstructions {

const QString naturalDictationPromptBase = QStringLiteral(
    "Transcribe as natural dictation. Use clean punctuation and casing. Keep meaning unchanged. Return paste-ready text only. "
    "No markdown, no labels, no lists unless clearly spoken as standalone tasks. Treat accidental headings or numbering "
    "inside a sentence as dictation noise.");

namespace {

int instructionGraphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

}  // namespace

QString naturalDictationPrompt(const std::optional<QString>& languageHint, const QStringList& vocabularyHints)
{
    QStringList lines{naturalDictationPromptBase.trimmed()};
    const QString hint = languageHint.value_or(QString()).trimmed().toLower();
    if (!hint.isEmpty() && hint != QStringLiteral("auto")) {
        if (hint.startsWith(QStringLiteral("de")))
            lines.append(QStringLiteral("Language hint: German. Transcribe in German and do not translate into English."));
        else if (hint.startsWith(QStringLiteral("en")))
            lines.append(QStringLiteral("Language hint: English. Transcribe in English and do not translate into another language."));
        else
            lines.append(QStringLiteral("Language hint: ") + hint + QStringLiteral(". Transcribe in this language and do not translate."));
    }
    QStringList terms;
    for (const QString& term : vocabularyHints) {
        const QString trimmed = term.trimmed();
        if (trimmed.isEmpty() || instructionGraphemes(trimmed) > 80)
            continue;
        terms.append(trimmed);
        if (terms.size() == 40)
            break;
    }
    if (!terms.isEmpty())
        lines.append(QStringLiteral("Prefer these custom vocabulary terms exactly when they are spoken: ") + terms.join(QStringLiteral(", "))
                     + QLatin1Char('.'));
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::CloudTranscriptionInstructions
