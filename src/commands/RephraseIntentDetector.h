#pragma once

// Recognises a spoken request to rewrite text (rephrase, rewrite, reformulate, correct, make it
// sound different) in English, German, French and Spanish, and the tone the rewrite should take.
// Keywords are whole words or phrases of the lower-cased text, never parts of longer words ("poli"
// is no part of "policy"). Everyday phrases that only sometimes ask for a rewrite ("make it", "mach
// es", "sounds more") count only together with a tone ("make it more formal"), so "I can't make
// it tonight" stays dictation. Constant tables; any thread.

#include "records/RephraseTonality.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

QList<RephraseTonality> allRephraseTonalities();
// The one-sentence instruction a language model gets for the tone.
QString promptInstruction(RephraseTonality tonality);

struct RephraseIntent {
    bool isRephrase = false;
    RephraseTonality tonality = RephraseTonality::neutral;
    QString originalCommand;  // as passed in, letter case intact

    static RephraseIntent none() { return {}; }
    friend bool operator==(const RephraseIntent&, const RephraseIntent&) = default;
};

class RephraseIntentDetector {
public:
    struct TonalityKeyword {
        QString phrase;
        RephraseTonality tonality;
    };

    // Logs its keyword count once when made.
    RephraseIntentDetector();
    static const RephraseIntentDetector& shared();

    static const QStringList& rephraseKeywords();
    // The keywords that ask for a rewrite only together with a tone keyword.
    static const QStringList& toneDependentKeywords();
    static const QList<TonalityKeyword>& tonalityKeywords();

    RephraseIntent parse(const QString& text) const;
    bool mightBeRephraseCommand(const QString& text) const;
};

}  // namespace ploxen
