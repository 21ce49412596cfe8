/*
 * Decides by phrase tables whether a transcript asks for structured text such as a list or an
 * e-mail. Both checks lower the text first, then search it for fixed German and English phrases.
 * The full check lets a rewording phrase veto before any keyword counts, and matches whole
 * phrases; the quick one looks for bare substrings and knows no veto. The shared instance holds no
 * data, as the tables are function-local constants.
 */
#include "commands/FormatIntentDetector.h"

#include "dictation/completion/UserPerceivedCharacters.h"
#include "platform/Log.h"
#include "text/TextMetrics.h"

namespace ploxen {

namespace {

const QString kFormatIntentDetectorTag = QStringLiteral("[FormatIntentDetector]");

bool formatIntentDetectorContainsAny(const QString& text, const QStringList& phrases)
{
    for (const QString& phrase : phrases) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

// Composed form first, so a decomposed "ö" reads like the one in the tables.
QString lowered(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower();
}

}  // namespace

FormatIntentDetector::FormatIntentDetector()
{
    // Asking for the size here also builds the keyword table, so the first use of the shared
    // instance pays for it.
    LogLine(kFormatIntentDetectorTag).text(QStringLiteral("Initialized with %1 keywords").arg(formatKeywords().size()));
}

const FormatIntentDetector& FormatIntentDetector::shared()
{
    static const FormatIntentDetector instance;
    return instance;
}

const QStringList& FormatIntentDetector::formatKeywords()
{
    // Entries must be lower case and composed, because they are compared with lowered text.
    // Whole-phrase matching is why inflected forms stand separately: "task" does not cover
    // "tasks". Order does not change the answer.
    static const QStringList keywords{
        QStringLiteral("formatiere"), QStringLiteral("formatier das"), QStringLiteral("formatieren"),
        QStringLiteral("formuliere"), QStringLiteral("formulier das"), QStringLiteral("formulieren"),
        QStringLiteral("mach daraus"), QStringLiteral("mach eine"), QStringLiteral("erstelle eine"),
        QStringLiteral("mach mir eine"), QStringLiteral("ich möchte eine"), QStringLiteral("ich brauche eine"),
        QStringLiteral("e-mail"), QStringLiteral("email"), QStringLiteral("nachricht"),
        QStringLiteral("liste"), QStringLiteral("einkaufsliste"), QStringLiteral("checkliste"),
        QStringLiteral("to-do"), QStringLiteral("todo"), QStringLiteral("aufgabe"),
        QStringLiteral("aufgaben"), QStringLiteral("format this"), QStringLiteral("format it"),
        QStringLiteral("create a"), QStringLiteral("create an"), QStringLiteral("i need a"),
        QStringLiteral("i need an"), QStringLiteral("i want a"), QStringLiteral("i want an"),
        QStringLiteral("message"), QStringLiteral("list"), QStringLiteral("shopping list"),
        QStringLiteral("checklist"), QStringLiteral("task"), QStringLiteral("tasks"),
    };
    return keywords;
}

bool FormatIntentDetector::detectsFormatIntent(const QString& transcript) const
{
    static const QStringList kRewordingPhrases{
        QStringLiteral("rephrase"), QStringLiteral("rewrite"), QStringLiteral("make this"),
        QStringLiteral("make it"), QStringLiteral("umformulieren"), QStringLiteral("schreib das um"),
        QStringLiteral("schreibe das um"),
    };
    const QString lower = lowered(transcript);
    // A request to reword goes to the rephrase path, whatever structure it names. Words count
    // whole: "multitasking" names no task, "the listener" no list.
    for (const QString& phrase : kRewordingPhrases) {
        // Runs before the keyword loop: "make this a list" stops at "make this" and gives false,
        // although "list" is a keyword.
        if (TextMetrics::containsWholePhrase(lower, phrase))
            return false;
    }
    for (const QString& keyword : formatKeywords()) {
        if (TextMetrics::containsWholePhrase(lower, keyword)) {
            // Logs the length only, so the dictated words stay out of this line.
            LogLine(kFormatIntentDetectorTag, {}, LogLevel::Debug)
                .text(QStringLiteral("✅ Format intent DETECTED"))
                .kv(QStringLiteral("chars"), UserPerceivedCharacters::count(transcript));
            return true;
        }
    }
    LogLine(kFormatIntentDetectorTag, {}, LogLevel::Debug).text(QStringLiteral("ℹ️ No format intent - normal transcription"));
    return false;
}

bool FormatIntentDetector::mightHaveFormatIntent(const QString& transcript) const
{
    // Stems match inside words: "formatier" covers "formatiere" and "formatieren". The trailing
    // space in "mach " and "format " demands a following word, so "machen" does not hit, nor does
    // a text ending in "format".
    static const QStringList kHints{
        QStringLiteral("formatier"), QStringLiteral("formulier"), QStringLiteral("mach "),
        QStringLiteral("erstelle"), QStringLiteral("ich möchte"), QStringLiteral("ich brauche"),
        QStringLiteral("format "), QStringLiteral("create"), QStringLiteral("i need"), QStringLiteral("i want"),
    };
    return formatIntentDetectorContainsAny(lowered(transcript), kHints);
}

}  // namespace ploxen
