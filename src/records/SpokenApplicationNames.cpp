#include "records/SpokenApplicationNames.h"

namespace ploxen::SpokenApplicationNames {

const QStringList& names()
{
    static const QStringList list{QStringLiteral("ploxen"), QStringLiteral("tuskel")};
    return list;
}

const QString& pattern()
{
    static const QString alternation = names().join(QLatin1Char('|'));
    return alternation;
}

bool isName(const QString& word)
{
    return names().contains(word.toLower());
}

}  // namespace ploxen::SpokenApplicationNames
