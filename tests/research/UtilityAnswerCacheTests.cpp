/*
 * Checks a cache of answers stored under a text key together with an expiry time. A key joins the
 * owner's prefix with the normalised question; set() stores under it, and get() looks it up at a
 * moment given by the caller, so expiry is tested without waiting. Lookups also do the cleaning:
 * an expired entry is removed when it is asked for, and a lookup in a large cache drops the other
 * expired ones too. Tests therefore watch count() as well as the returned answer.
 */
#include "research/UtilityAnswerCache.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Fills in a source as well, so that comparing a cached answer with the stored one involves a
// nested list. Its id and time are constants, which makes two calls with the same arguments give
// the same content.
FactualAnswer utilityAnswerCacheAnswerFor(const QString& question, const QString& text)
{
    FactualAnswer answer;
    answer.question = question;
    answer.answer = text;
    PaperResult source;
    source.id = QStringLiteral("6F1C2D0A-0000-4000-8000-000000000001");
    source.title = QStringLiteral("Bitcoin live quote");
    source.publishedAt = Date(800000000);
    answer.sources = {source};
    return answer;
}

TEST(UtilityAnswerCache, KeyTrimsAndLowerCasesButKeepsInnerDifferences)
{
    const QString finance = QString::fromLatin1(UtilityAnswerCache::financePrefix);
    EXPECT_EQ(UtilityAnswerCache::key(finance, QStringLiteral(" Bitcoin Price\n")), QStringLiteral("finance:bitcoin price"));
    EXPECT_EQ(UtilityAnswerCache::key(finance, QStringLiteral("\tBITCOIN PRICE ")),
              UtilityAnswerCache::key(finance, QStringLiteral("bitcoin price")));
    // Only the outer white space goes. A doubled space or a question mark inside the text gives
    // another key, and so a separate entry.
    EXPECT_NE(UtilityAnswerCache::key(finance, QStringLiteral("bitcoin  price")),
              UtilityAnswerCache::key(finance, QStringLiteral("bitcoin price")));
    EXPECT_NE(UtilityAnswerCache::key(finance, QStringLiteral("bitcoin price?")),
              UtilityAnswerCache::key(finance, QStringLiteral("bitcoin price")));
    // Full lower-casing, the same under every user locale: a Turkish dotted capital I becomes
    // "i" with a combining dot, a final capital sigma becomes a final sigma.
    EXPECT_EQ(UtilityAnswerCache::key(finance, QString::fromUtf16(u"\u0130STANBUL")), QString::fromUtf16(u"finance:i\u0307stanbul"));
    // The expected last letter is U+03C2, the form used at the end of a word. Lower-casing each
    // letter without its neighbours would give U+03C3 and another key.
    EXPECT_EQ(UtilityAnswerCache::key(finance, QString::fromUtf16(u"\u039F\u03A3")), QString::fromUtf16(u"finance:\u03BF\u03C2"));
    // The same question for two owners gives two keys.
    EXPECT_NE(UtilityAnswerCache::key(finance, QStringLiteral("berlin")),
              UtilityAnswerCache::key(QString::fromLatin1(UtilityAnswerCache::weatherPrefix), QStringLiteral("berlin")));
}

// The expiry moment itself already counts as expired: with expiry 1000, a lookup at 999.999 is
// served and one at 1000 is not.
TEST(UtilityAnswerCache, ServesAnEntryOnlyWhileItExpiresStrictlyLater)
{
    const Date expiry(1000);
    const struct {
        double lookupAt;
        bool served;
    } cases[] = {{980, true}, {999.999, true}, {1000, false}, {1000.001, false}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookupAt);
        // Each row needs its own cache, because an expired lookup changes the contents.
        UtilityAnswerCache cache;
        const FactualAnswer stored = utilityAnswerCacheAnswerFor(QStringLiteral(" Bitcoin Price\n"), QStringLiteral("Current Bitcoin price"));
        cache.set(QStringLiteral("finance:bitcoin price"), stored, expiry);
        const auto found = cache.get(QStringLiteral("finance:bitcoin price"), Date(c.lookupAt));
        if (c.served) {
            ASSERT_TRUE(found.has_value());
            // Unchanged, down to the question of the request that produced it.
            EXPECT_EQ(*found, stored);
            EXPECT_EQ(cache.count(), 1);
        } else {
            EXPECT_FALSE(found.has_value());
            // The expired entry went at this lookup: an earlier time does not bring it back.
            EXPECT_EQ(cache.count(), 0);
            // Time 0 lies before the expiry, so the entry would be served here if it had only been
            // hidden and not removed.
            EXPECT_FALSE(cache.get(QStringLiteral("finance:bitcoin price"), Date(0)).has_value());
        }
    }
}

TEST(UtilityAnswerCache, ANewEntryReplacesTheOldOneAndKeysStaySeparate)
{
    UtilityAnswerCache cache;
    cache.set(QStringLiteral("finance:eur to usd"), utilityAnswerCacheAnswerFor(QStringLiteral("EUR to USD"), QStringLiteral("old")), Date(100));
    // Same key, shorter life. At 60 the first entry would still be valid until 100, so getting
    // nothing proves that the replacement's 50 took over.
    cache.set(QStringLiteral("finance:eur to usd"), utilityAnswerCacheAnswerFor(QStringLiteral("eur to usd"), QStringLiteral("new")), Date(50));
    cache.set(QStringLiteral("weather:eur to usd"), utilityAnswerCacheAnswerFor(QStringLiteral("eur to usd"), QStringLiteral("weather")), Date(100));

    // The replacement's own, earlier expiry holds.
    EXPECT_FALSE(cache.get(QStringLiteral("finance:eur to usd"), Date(60)).has_value());
    // The finance lookup has just dropped its expired entry; the one with the same question under
    // the weather prefix must be untouched.
    const auto weather = cache.get(QStringLiteral("weather:eur to usd"), Date(60));
    ASSERT_TRUE(weather.has_value());
    EXPECT_EQ(weather->answer, QStringLiteral("weather"));
    EXPECT_FALSE(cache.get(QStringLiteral("finance:unknown"), Date(0)).has_value());
}

// Both entries are expired at 20, but in a cache this small a lookup removes only the key it was
// asked for, so "b" is still counted.
TEST(UtilityAnswerCache, AnExpiredEntryNeverLookedUpStays)
{
    UtilityAnswerCache cache;
    cache.set(QStringLiteral("finance:a"), utilityAnswerCacheAnswerFor(QStringLiteral("a"), QStringLiteral("a")), Date(10));
    cache.set(QStringLiteral("finance:b"), utilityAnswerCacheAnswerFor(QStringLiteral("b"), QStringLiteral("b")), Date(10));
    EXPECT_FALSE(cache.get(QStringLiteral("finance:a"), Date(20)).has_value());
    EXPECT_EQ(cache.count(), 1);
}

TEST(UtilityAnswerCache, ManyExpiredEntriesAreSweptAtALookup)
{
    UtilityAnswerCache cache;
    // Together with the fresh entry below, the cache holds two entries more than the threshold
    // when the lookup comes.
    const qsizetype expired = UtilityAnswerCache::sweepThreshold + 1;
    for (qsizetype i = 0; i < expired; ++i)
        cache.set(QStringLiteral("weather:place %1").arg(i), utilityAnswerCacheAnswerFor(QStringLiteral("q"), QStringLiteral("a")), Date(10));
    cache.set(QStringLiteral("weather:fresh"), utilityAnswerCacheAnswerFor(QStringLiteral("fresh"), QStringLiteral("fresh")), Date(100));

    // The key asked for was never stored, so the cleaning does not depend on finding an entry. It
    // goes by expiry: at 20 the entries ending at 10 disappear and the one ending at 100 remains.
    EXPECT_FALSE(cache.get(QStringLiteral("weather:unknown"), Date(20)).has_value());
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.get(QStringLiteral("weather:fresh"), Date(20)).has_value());
}

}  // namespace
}  // namespace ploxen
