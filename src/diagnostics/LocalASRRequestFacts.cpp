/*
 * Gives a request's purpose as text; anything other than final becomes "live_preview".
 */
#include "diagnostics/LocalASRRequestFacts.h"

namespace ploxen {

QString toString(LocalASRRequestPurpose purpose)
{
    return purpose == LocalASRRequestPurpose::final ? QStringLiteral("final") : QStringLiteral("live_preview");
}

}  // namespace ploxen
