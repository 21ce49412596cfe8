/*
 * Gives each command kind a fixed text, spelled like its enumerator.
 */
#include "records/NotchCommandKind.h"

namespace ploxen {

QString toString(NotchCommandKind kind)
{
    switch (kind) {
    case NotchCommandKind::research:
        return QStringLiteral("research");
    case NotchCommandKind::howTo:
        return QStringLiteral("howTo");
    case NotchCommandKind::reminder:
        return QStringLiteral("reminder");
    case NotchCommandKind::summary:
        return QStringLiteral("summary");
    case NotchCommandKind::rephrase:
        return QStringLiteral("rephrase");
    case NotchCommandKind::translate:
        return QStringLiteral("translate");
    case NotchCommandKind::meeting:
        return QStringLiteral("meeting");
    case NotchCommandKind::workTimer:
        return QStringLiteral("workTimer");
    case NotchCommandKind::countdown:
        // `countdown` leaves the switch to share the final return, which also answers for a value
        // outside the enumerators. With no `default` label, compilers can warn when a new kind
        // lacks a case here.
        break;
    }
    return QStringLiteral("countdown");
}

}  // namespace ploxen
