#pragma once

#include <QString>

#include <optional>

namespace ploxen {

// The stages a native tool's task shows while it works; the raw value is the case name.
enum class TrustStateLanguage { listening, planning, searching, acting, verifying, done, error };

QString toString(TrustStateLanguage state);
std::optional<TrustStateLanguage> trustStateLanguageFromString(const QString& raw);

}  // namespace ploxen
