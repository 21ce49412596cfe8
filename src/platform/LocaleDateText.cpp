/*
 * Formats a moment through ICU, keeping one formatter per style in a static cache. A call locks
 * its style's slot, rebuilds the formatter if the locale's tag differs from the one it was built
 * for, and formats while still holding the lock.
 */
#include "platform/LocaleDateText.h"

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace ploxen {

namespace {

icu::DateFormat* makeFormatter(LocaleDateStyle style, const icu::Locale* locale)
{
    switch (style) {
    case LocaleDateStyle::shortTime:
        return locale ? icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, *locale)
                      : icu::DateFormat::createTimeInstance(icu::DateFormat::kShort);
    case LocaleDateStyle::mediumDateShortTime:
        return locale ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, *locale)
                      : icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort);
    case LocaleDateStyle::mediumDate:
        return locale ? icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, *locale)
                      : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium);
    case LocaleDateStyle::longDateShortTime:
        return locale ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort, *locale)
                      : icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort);
    }
    // Reached only by a value outside the enum; the caller treats null as no formatter.
    return nullptr;
}

struct CachedFormatter {
    std::mutex mutex;
    QString locale;
    std::unique_ptr<icu::DateFormat> formatter;
};

}  // namespace

std::optional<QString> localeDateText(Date date, LocaleDateStyle style)
{
    return localeDateText(date, style, QLocale());
}

std::optional<QString> localeDateText(Date date, LocaleDateStyle style, const QLocale& locale)
{
    // Indexed by the style's numeric value, so a style added to the enum needs another slot here.
    static CachedFormatter cache[4];
    CachedFormatter& cached = cache[static_cast<int>(style)];
    const QString wanted = locale.bcp47Name();
    // Held until the text is made, because another thread could otherwise replace the formatter in
    // use. Calls for different styles do not wait for each other.
    std::lock_guard lock(cached.mutex);
    if (!cached.formatter || cached.locale != wanted) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale icuLocale = icu::Locale::forLanguageTag(wanted.toStdString(), status);
        // A tag ICU cannot parse falls back to ICU's own default locale instead of failing.
        cached.formatter.reset(makeFormatter(style, U_SUCCESS(status) ? &icuLocale : nullptr));
        cached.locale = wanted;
    }
    if (!cached.formatter)
        return std::nullopt;
    icu::UnicodeString text;
    // ICU counts in milliseconds: 1.5 seconds is passed as 1500.0.
    cached.formatter->format(date.unixSeconds() * 1000.0, text);
    // Both sides hold UTF-16, so the units are copied as they are; the length is passed because
    // the buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace ploxen
