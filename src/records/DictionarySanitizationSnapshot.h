#pragma once

// The result of cleaning the dictionary against its automatically learned keys.

#include <QSet>
#include <QString>
#include <QStringList>

namespace ploxen {

struct DictionarySanitizationSnapshot {
    QStringList kept;               // the words that stay, in input order
    QStringList removed;            // the words taken out, in input order
    QSet<QString> cleanedAutoKeys;  // the automatic keys whose words stay

    friend bool operator==(const DictionarySanitizationSnapshot&, const DictionarySanitizationSnapshot&) = default;
};

}  // namespace ploxen
