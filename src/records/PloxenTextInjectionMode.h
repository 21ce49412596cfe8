#pragma once

// How dictated text goes into one of the application's own inputs (the note editor or the
// assistant composer).

#include <QString>

#include <optional>

namespace ploxen {

enum class PloxenTextInjectionMode {
    append,
    replaceSelection,
    previewUpdate,
    previewCommit,
    previewClear,
};

// The raw value is the case name.
QString toString(PloxenTextInjectionMode mode);
std::optional<PloxenTextInjectionMode> ploxenTextInjectionModeFromString(const QString& raw);

}  // namespace ploxen
