/*
 * Reduces a free-form status text to one of seven states and gives each state the word shown for
 * it. One table, built on first use, holds for each state its label, the whole phrases that mean
 * it and shorter fragments to look for inside a text. fromRawState tries the whole phrases first
 * and then the fragments in table order, while label and progressLabel go the other way and look a
 * state up by its position in the table.
 */
#include "ui/overlay/TrustStateWording.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <vector>

namespace ploxen::TrustStateWording {

namespace {

// Phrases and fragments are compared with text that is already in lower case, so an entry with a
// capital letter would not match.
struct TrustStateVocabulary {
    TrustStateLanguage state;
    const char* label;
    std::vector<const char*> exactPhrases;
    std::vector<const char*> fragments;
};

const std::array<TrustStateVocabulary, 7>& trustStateVocabulary()
{
    // The order carries two meanings: vocabularyOf takes a state's numeric value as the index
    // here, without a bounds check, and fromRawState lets an earlier entry win over a later one.
    // Moving an entry changes both.
    static const std::array<TrustStateVocabulary, 7> vocabulary{{
        {TrustStateLanguage::listening, "Listening",
         {"listening", "listening...", "recording", "locked", "hold_listening"},
         {"listen", "record", "lock"}},
        {TrustStateLanguage::planning, "Planning",
         {"planning", "planning...", "thinking", "thinking...", "setting up", "setting up...", "starting",
          "starting...", "loading", "loading...", "ploxen loading", "tuskel loading"},
         {"think", "start", "load", "prepar", "setup"}},
        {TrustStateLanguage::searching, "Searching",
         {"searching", "searching...", "researching", "researching...", "finding", "finding..."},
         {"search", "research", "find", "lookup"}},
        {TrustStateLanguage::acting, "Acting",
         {"acting", "acting...", "restarting", "restarting...", "repairing", "repairing...", "working", "working...",
          "writing", "writing...", "translating", "translating..."},
         {"work", "write", "run", "repair", "restart", "organiz", "translat"}},
        {TrustStateLanguage::verifying, "Verifying",
         {"verifying", "verifying...", "checking", "checking...", "analyzing", "analyzing...", "collecting",
          "collecting...", "synthesizing", "synthesizing...", "summarizing", "summarizing...", "finalizing",
          "finalizing..."},
         {"verif", "check", "analy", "collect", "synth", "summar", "finaliz"}},
        {TrustStateLanguage::done, "Done", {"done", "done.", "complete", "completed", "success", "ready", "ready."},
         {"done", "ready", "complete", "success"}},
        {TrustStateLanguage::error, "Error", {"error", "failed", "failure"}, {"error", "fail", "blocked", "problem"}},
    }};
    return vocabulary;
}

const TrustStateVocabulary& vocabularyOf(TrustStateLanguage state)
{
    return trustStateVocabulary()[static_cast<std::size_t>(state)];
}

// Whether the occurrence of `fragment` at `index` lies inside a longer fragment of a later state
// (index into the vocabulary greater than `stateIndex`) that the text spells there.
bool isPartOfLaterWord(const QString& text, const QString& fragment, qsizetype index, std::size_t stateIndex)
{
    const auto& vocabulary = trustStateVocabulary();
    for (std::size_t later = stateIndex + 1; later < vocabulary.size(); ++later) {
        for (const char* raw : vocabulary[later].fragments) {
            const QString longer = QString::fromLatin1(raw);
            if (longer.size() <= fragment.size())
                continue;
            // For the text "restart" and the fragment "start" found at 2, the later fragment
            // "restart" holds "start" at offset 2, so it would begin at 2 - 2 = 0, and the text
            // does spell it there. A start below 0 would lie before the text.
            for (qsizetype offset = longer.indexOf(fragment); offset >= 0; offset = longer.indexOf(fragment, offset + 1)) {
                const qsizetype start = index - offset;
                if (start >= 0 && text.mid(start, longer.size()) == longer)
                    return true;
            }
        }
    }
    return false;
}

// An occurrence inside a longer word does not rule out another that stands by itself: in "restart
// start" the one at 2 is passed over and the one at 8 counts.
bool containsOwnFragment(const QString& text, const QString& fragment, std::size_t stateIndex)
{
    for (qsizetype at = text.indexOf(fragment); at >= 0; at = text.indexOf(fragment, at + 1)) {
        if (!isPartOfLaterWord(text, fragment, at, stateIndex))
            return true;
    }
    return false;
}

}  // namespace

QString label(TrustStateLanguage state)
{
    return QString::fromLatin1(vocabularyOf(state).label);
}

QString progressLabel(TrustStateLanguage state)
{
    if (state == TrustStateLanguage::done || state == TrustStateLanguage::error)
        return label(state);
    return label(state) + QStringLiteral("...");
}

std::optional<TrustStateLanguage> fromRawState(const QString& rawState)
{
    QString text = rawState.trimmed();
    text.replace(QChar(0x2026), QStringLiteral("..."));
    text = text.toLower();
    if (text.isEmpty())
        return std::nullopt;
    const auto& vocabulary = trustStateVocabulary();
    for (const TrustStateVocabulary& entry : vocabulary) {
        for (const char* phrase : entry.exactPhrases) {
            if (text == QLatin1String(phrase))
                return entry.state;
        }
    }
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Three words still pass and four do not, since a longer sentence could hold a fragment by
    // chance.
    if (text.split(whitespace, Qt::SkipEmptyParts).size() > 3)
        return std::nullopt;
    // "Restarting agent" has no exact phrase; "start" is met under planning but belongs to the
    // later "restart", so the search goes on and ends at acting.
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        for (const char* fragment : vocabulary[i].fragments) {
            if (containsOwnFragment(text, QString::fromLatin1(fragment), i))
                return vocabulary[i].state;
        }
    }
    return std::nullopt;
}

}  // namespace ploxen::TrustStateWording
