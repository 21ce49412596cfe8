#include "speech/TranscriptionValidator.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ploxen::TranscriptionValidator {

namespace {

int validatorGraphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int countOf(const QString& text, const QString& characters)
{
    return int(std::count_if(text.begin(), text.end(), [&characters](QChar c) { return characters.contains(c); }));
}

int mostRepeated(const QStringList& words)
{
    QHash<QString, int> counts;
    int most = 0;
    for (const QString& word : words)
        most = std::max(most, ++counts[word.toLower()]);
    return most;
}

const QString kValidatorBrackets = QStringLiteral("<>{}[]()");

}  // namespace

ValidationResult validate(const QString& text, std::optional<double> audioDuration)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {false, 0, {QStringLiteral("Empty transcription")}};
    const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int count = int(words.size());
    const int floor = std::max(count, 1);
    double penalty = 0;
    QStringList issues;
    auto flag = [&](const char* issue, double amount) {
        issues.append(QString::fromUtf8(issue));
        penalty += amount;
    };
    const int length = validatorGraphemes(trimmed);
    if (length <= 2)
        flag("Transcription too short", 0.5);
    if (count >= 6 && mostRepeated(words) >= 4)
        flag("Repeated words detected (hallucination)", 0.4);
    int totalLength = 0;
    for (const QString& word : words)
        totalLength += validatorGraphemes(word);
    const int averageLength = totalLength / floor;
    if (averageLength <= 1)
        flag("Words too short (gibberish)", 0.3);
    else if (averageLength >= 16)
        flag("Words too long (gibberish)", 0.3);
    if (float(countOf(trimmed, QStringLiteral(".,!?;:"))) / float(floor) > 0.5f)
        flag("Too many punctuation marks", 0.3);
    if (float(countOf(trimmed, kValidatorBrackets)) / float(length) > 0.1f)
        flag("HTML/code snippet detected", 0.4);
    if (audioDuration && *audioDuration > 5 && count < int(std::floor(*audioDuration * 1.5)))
        flag("Transcription too short for audio duration", 0.2);
    if (count >= 11) {
        const int capitalised = int(std::count_if(words.begin(), words.end(), [](const QString& w) { return w.at(0).isUpper(); }));
        if (float(capitalised) / float(floor) < 0.05f)
            flag("No capitalization (poor sentence structure)", 0.2);
    }
    const float confidence = float(std::clamp(1.0 - penalty, 0.0, 1.0));
    // Compared with a little slack: 1 - 0.4 is 0.6 in exact arithmetic.
    return {confidence >= 0.6f - 1e-6f && issues.size() < 3, confidence, issues};
}

bool quickValidate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || validatorGraphemes(trimmed) <= 2)
        return false;
    if (mostRepeated(trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) >= 5)
        return false;
    return float(countOf(trimmed, kValidatorBrackets)) / float(validatorGraphemes(trimmed)) <= 0.1f;
}

}  // namespace ploxen::TranscriptionValidator
