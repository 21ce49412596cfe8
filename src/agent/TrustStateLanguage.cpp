/*
 * Converts the task stages to and from their text names through one shared table, so both
 * directions stay in step.
 */
#include "agent/TrustStateLanguage.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

// A new stage needs a row here and a larger array size; a missing row does not stop the build.
constexpr std::array<std::pair<TrustStateLanguage, const char*>, 7> kTrustStates{{
    {TrustStateLanguage::listening, "listening"},
    {TrustStateLanguage::planning, "planning"},
    {TrustStateLanguage::searching, "searching"},
    {TrustStateLanguage::acting, "acting"},
    {TrustStateLanguage::verifying, "verifying"},
    {TrustStateLanguage::done, "done"},
    {TrustStateLanguage::error, "error"},
}};

}  // namespace

QString toString(TrustStateLanguage state)
{
    return rawValue(kTrustStates, state);
}

std::optional<TrustStateLanguage> trustStateLanguageFromString(const QString& raw)
{
    return caseForRawValue(kTrustStates, raw);
}

}  // namespace ploxen
