/*
 * Builds the name list, and the pattern joined from it, once on first use and shares both by
 * reference.
 */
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

}  // namespace ploxen::SpokenApplicationNames
