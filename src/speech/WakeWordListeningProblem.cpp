/*
 * Turns the reasons why listening does not run into values holding an error, the thing waited for
 * and one finished English text. Each public function fills all three, so a caller can show the
 * text and choose its next try from `awaits` without reading the words. Two private helpers supply
 * the varying parts: a language's English name, and a failure message reshaped into a clause.
 * Nothing is stored between calls.
 */
#include "speech/WakeWordListeningProblem.h"

#include <QLocale>

namespace ploxen::WakeWordListeningProblems {

namespace {

// The language a code or locale name stands for, in English; empty for none ("C", "POSIX").
QString languageName(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    // QLocale falls back to the C locale for a name it does not know, so an unknown code ends up
    // as "no name" below, while "de_DE" gives "German".
    const QLocale locale(trimmed);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToString(locale.language());
}

// A failure's own words as the clause after "Not listening: ": a small first letter, no full stop.
QString asClause(const QString& message, const QString& otherwise)
{
    // "Device is busy." becomes "device is busy", so that the caller's sentence can add its own
    // full stop. A message of blanks and full stops alone leaves nothing, and `otherwise` is used.
    QString clause = message.trimmed();
    while (clause.endsWith(QLatin1Char('.')))
        clause.chop(1);
    if (clause.isEmpty())
        return otherwise;
    return clause.left(1).toLower() + clause.mid(1);
}

}  // namespace

WakeWordListeningProblem noModelForLanguage(WakeWordManagerError error, const LanguageFacts& facts)
{
    // An empty setting counts as Auto-detect, as it does when the manager picks the recognizer's
    // language.
    const bool automatic = facts.settingsLanguage.trimmed().isEmpty()
                           || facts.settingsLanguage.trimmed().compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0;
    QString text;
    if (!automatic) {
        const QString name = languageName(facts.settingsLanguage);
        // A code that QLocale cannot name is shown as it was typed.
        text = QStringLiteral("Not listening: there is no on-device speech model for %1, the input language.")
                   .arg(name.isEmpty() ? facts.settingsLanguage.trimmed() : name);
    } else if (const QString name = languageName(facts.systemLocale); !name.isEmpty()) {
        text = QStringLiteral("Not listening: the input language is Auto-detect, and there is no on-device speech model for this "
                              "computer's language (%1).")
                   .arg(name);
    } else {
        // Reached when the locale is empty or stands for no language, such as "C", which is then
        // quoted in the text.
        const QString locale = facts.systemLocale.trimmed().isEmpty() ? QStringLiteral("none") : facts.systemLocale.trimmed();
        text = QStringLiteral("Not listening: the input language is Auto-detect, and this computer's locale (%1) names no language.")
                   .arg(locale);
    }
    if (facts.englishHeard)
        text += QStringLiteral(" Choose English as the input language in Settings → Advanced → Language, and listening starts.");
    return {error, WakeWordListeningProblem::Awaits::language, text};
}

WakeWordListeningProblem speechModelMissing()
{
    return {WakeWordManagerError::recognizerUnavailable, WakeWordListeningProblem::Awaits::speechModel,
            QStringLiteral("Not listening: the speech model that hears the wake phrase is not installed on this computer. "
                           "Listening starts once it is.")};
}

// The error is the caller's, because a microphone can be found absent before the audio start or by
// it.
WakeWordListeningProblem noMicrophone(WakeWordManagerError error)
{
    return {error, WakeWordListeningProblem::Awaits::microphone,
            QStringLiteral("Not listening: no microphone is available. Listening starts when one is connected.")};
}

WakeWordListeningProblem microphoneFailed(const QString& message)
{
    return {WakeWordManagerError::audioEngineStartFailed, WakeWordListeningProblem::Awaits::microphone,
            QStringLiteral("Not listening: %1. Ploxen tries again every %2 seconds.")
                .arg(asClause(message, QStringLiteral("the microphone could not be opened")))
                .arg(kRetrySeconds)};
}

WakeWordListeningProblem recognizerFailed(WakeWordManagerError error, const QString& description)
{
    return {error, WakeWordListeningProblem::Awaits::nextEvaluation,
            QStringLiteral("Not listening: %1. Ploxen tries again after your next dictation.")
                .arg(asClause(description, QStringLiteral("the speech recognizer stopped")))};
}

}  // namespace ploxen::WakeWordListeningProblems
