/*
 * Converts each injection mode to its raw string and back, with the reading side built on toString
 * so that every spelling exists in one place.
 */
#include "records/PloxenTextInjectionMode.h"

namespace ploxen {

QString toString(PloxenTextInjectionMode mode)
{
    switch (mode) {
    case PloxenTextInjectionMode::append:
        return QStringLiteral("append");
    case PloxenTextInjectionMode::replaceSelection:
        return QStringLiteral("replaceSelection");
    case PloxenTextInjectionMode::previewUpdate:
        return QStringLiteral("previewUpdate");
    case PloxenTextInjectionMode::previewCommit:
        return QStringLiteral("previewCommit");
    case PloxenTextInjectionMode::previewClear:
        return QStringLiteral("previewClear");
    }
    return {};
}

std::optional<PloxenTextInjectionMode> ploxenTextInjectionModeFromString(const QString& raw)
{
    // A new mode belongs in this list as well as in the switch above; missing here, it would still
    // be written but would read back as nullopt.
    for (PloxenTextInjectionMode mode : {PloxenTextInjectionMode::append, PloxenTextInjectionMode::replaceSelection,
                                         PloxenTextInjectionMode::previewUpdate, PloxenTextInjectionMode::previewCommit,
                                         PloxenTextInjectionMode::previewClear}) {
        // The match is exact, so "Append" finds no mode.
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

}  // namespace ploxen
