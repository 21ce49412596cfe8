#pragma once

#include <QString>

namespace ploxen {

// Texts that diagnostics files carry from callers (counter keys, reasons, details, model names,
// triggers): secrets are masked, and line breaks, other control characters and backslashes are
// escaped, so one text can never forge a second line or field. Long texts are cut at
// `maximumCharacters` and marked with "…".
namespace DiagnosticsLogText {

inline constexpr int maximumCharacters = 512;

QString escaped(const QString& text);

}  // namespace DiagnosticsLogText
}  // namespace ploxen
