/*
 * Passes Qt's locale name, such as de_DE, to ICU; C becomes en_US.
 */
#include "platform/IcuLocale.h"

namespace ploxen {

icu::Locale icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US");
    return icu::Locale(locale.name().toLatin1().constData());
}

}  // namespace ploxen
