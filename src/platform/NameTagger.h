#pragma once

// Finds the names of people, places and organisations in a text, a multi-word name as one token.
// Thread-safe; implementations keep no state between calls.

#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

class NameTagger {
public:
    enum class NameKind { personalName, placeName, organizationName };

    struct TaggedName {
        // UTF-16 range in the tagged text.
        qsizetype start = 0;
        qsizetype end = 0;
        NameKind kind = NameKind::personalName;

        friend bool operator==(const TaggedName&, const TaggedName&) = default;
    };

    virtual ~NameTagger() = default;
    // `language` is the text's dominant language when one is known.
    virtual QList<TaggedName> taggedNames(const QString& text, const std::optional<QString>& language) const = 0;

    static const NameTagger& system();
};

// No name-tagging model ships with the platform, so the system tagger finds no names: proper
// nouns then keep the case the recogniser gave them. The running application's dictation uses a
// `WordListNameTagger` instead.
class UntrainedNameTagger final : public NameTagger {
public:
    QList<TaggedName> taggedNames(const QString& text, const std::optional<QString>& language) const override;
};

// Tags every case-insensitive, whole-word occurrence of the names it was given.
class InMemoryNameTagger final : public NameTagger {
public:
    void addName(const QString& name, NameKind kind) { names_.append({name, kind}); }
    QList<TaggedName> taggedNames(const QString& text, const std::optional<QString>& language) const override;

private:
    struct Entry {
        QString name;
        NameKind kind;
    };
    QList<Entry> names_;
};

}  // namespace ploxen
