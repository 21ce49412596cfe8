#pragma once

// What a manual save on the dictionary screen did, and the texts shown for it.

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

}  // namespace ploxen
