/*
 * Words the result of a manual dictionary save, or the reason nothing was saved, for the user. The
 * two success texts first ask correctionPair for a source and target and treat anything else as a
 * single added word. A refusal is worded from its kind and the two words it carries.
 */
#include "records/ManualDictionarySaveOutcome.h"

namespace ploxen {

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Both correction cases read the same to the user.
struct CorrectionPair {
    QString source;
    QString target;
};

// None means the value holds an AddedWord, and both messages rely on that: their std::get throws
// for any other alternative. A further correction case in the variant has to be handled here too.
std::optional<CorrectionPair> correctionPair(const ManualDictionarySaveOutcome::Case& value)
{
    if (const auto* added = std::get_if<ManualDictionarySaveOutcome::AddedCorrection>(&value))
        return CorrectionPair{added->source, added->target};
    if (const auto* updated = std::get_if<ManualDictionarySaveOutcome::UpdatedCorrection>(&value))
        return CorrectionPair{updated->source, updated->target};
    return std::nullopt;
}

}  // namespace

QString ManualDictionarySaveOutcome::transientMessage() const
{
    if (const auto pair = correctionPair(value_))
        return QStringLiteral("Saved for next time: ") + pair->source + QStringLiteral(" -> ") + pair->target;
    return QStringLiteral("Saved word for next time: ") + std::get<AddedWord>(value_).word;
}

QString ManualDictionarySaveOutcome::bannerMessage() const
{
    if (const auto pair = correctionPair(value_))
        return QStringLiteral("Saved for future dictation: ") + quoted(pair->source) + QStringLiteral(" -> ")
            + quoted(pair->target);
    return QStringLiteral("Saved word for future dictation: ") + quoted(std::get<AddedWord>(value_).word);
}

// What the two words mean depends on the kind, and a kind may leave them unused: emptySide shows
// neither, and alreadyInDictionary shows just the spelling the dictionary holds.
QString ManualDictionaryRefusal::message() const
{
    switch (kind) {
    case Kind::emptySide:
        return QStringLiteral("Not saved: a correction needs a word on each side of the arrow, as in \"teh -> the\".");
    case Kind::sameWordBothSides:
        return QStringLiteral("Not saved: ") + quoted(first) + QStringLiteral(" and ") + quoted(second)
            + QStringLiteral(" differ only in letter case. A correction turns one word into another, as in \"teh -> the\".");
    case Kind::symbolsOnlyTarget:
        return QStringLiteral("Not saved: ") + quoted(first) + QStringLiteral(" would become ") + quoted(second)
            + QStringLiteral(" in every dictation. A word is never corrected into symbols alone.");
    case Kind::alreadyInDictionary:
        return quoted(second) + QStringLiteral(" is already in your dictionary.");
    case Kind::letterCaseOnly:
        // The edited word comes first here: changing "paris" to "Paris" reads "Paris" differs from
        // "paris".
        return QStringLiteral("Not saved: ") + quoted(second) + QStringLiteral(" differs from ") + quoted(first)
            + QStringLiteral(" only in letter case, and a change of case alone is not kept.");
    }
    // Reached only with a value outside the enum. Leaving out a default case lets the compiler
    // warn when a new kind has no text.
    return QString();
}

}  // namespace ploxen
