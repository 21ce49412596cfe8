#pragma once

// What a manual save on the dictionary screen did, or why it kept nothing, and the texts shown for
// it.

#include <QString>

#include <optional>
#include <variant>

namespace ploxen {

class ManualDictionarySaveOutcome {
public:
    struct AddedWord {
        QString word;
        friend bool operator==(const AddedWord&, const AddedWord&) = default;
    };
    struct AddedCorrection {
        QString source;
        QString target;
        friend bool operator==(const AddedCorrection&, const AddedCorrection&) = default;
    };
    struct UpdatedCorrection {
        QString source;
        QString target;
        friend bool operator==(const UpdatedCorrection&, const UpdatedCorrection&) = default;
    };
    using Case = std::variant<AddedWord, AddedCorrection, UpdatedCorrection>;

    static ManualDictionarySaveOutcome addedWord(QString word) { return ManualDictionarySaveOutcome(AddedWord{std::move(word)}); }
    static ManualDictionarySaveOutcome addedCorrection(QString source, QString target)
    {
        return ManualDictionarySaveOutcome(AddedCorrection{std::move(source), std::move(target)});
    }
    static ManualDictionarySaveOutcome updatedCorrection(QString source, QString target)
    {
        return ManualDictionarySaveOutcome(UpdatedCorrection{std::move(source), std::move(target)});
    }

    const Case& value() const { return value_; }

    // The short confirmation, e.g. "Saved for next time: teh -> the".
    QString transientMessage() const;
    // The banner text, e.g. "Saved for future dictation: "teh" -> "the"".
    QString bannerMessage() const;

    friend bool operator==(const ManualDictionarySaveOutcome&, const ManualDictionarySaveOutcome&) = default;

private:
    explicit ManualDictionarySaveOutcome(Case value) : value_(std::move(value)) {}
    Case value_;
};

// Why the dictionary keeps nothing of what the user typed, with the words it is about.
struct ManualDictionaryRefusal {
    enum class Kind {
        emptySide,            // "teh ->": a correction with nothing on one side
        sameWordBothSides,    // "Teh -> teh": the sides differ at most in letter case
        symbolsOnlyTarget,    // "dollar -> $": a word would become symbols in every dictation
        alreadyInDictionary,  // the word is there, in some letter case
        letterCaseOnly,       // an edit that changes only the letter case of the word
    };
    Kind kind;
    QString first;   // the source, the word typed or the word as it was
    QString second;  // the target, the word as the dictionary holds it or the edited word

    // The line the editor shows under the field.
    QString message() const;

    friend bool operator==(const ManualDictionaryRefusal&, const ManualDictionaryRefusal&) = default;
};

}  // namespace ploxen
