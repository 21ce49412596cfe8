/*
 * Checks the outcome of saving a dictionary word or correction: a factory per case stores the
 * texts, and two methods turn them into a short transient message and a longer banner. Equality
 * covers both the case and the stored texts.
 */
#include "records/ManualDictionarySaveOutcome.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(ManualDictionarySaveOutcome, MessagesPerCase)
{
    struct Case {
        ManualDictionarySaveOutcome outcome;
        QString transient;
        QString banner;
    };
    // The transient text leaves the words bare while the banner puts them in quotes. Added and
    // updated corrections share one wording, so neither message tells them apart.
    const Case cases[] = {
        {ManualDictionarySaveOutcome::addedWord(QStringLiteral("Ploxen")), QStringLiteral("Saved word for next time: Ploxen"),
         QStringLiteral("Saved word for future dictation: \"Ploxen\"")},
        {ManualDictionarySaveOutcome::addedCorrection(QStringLiteral("teh"), QStringLiteral("the")),
         QStringLiteral("Saved for next time: teh -> the"), QStringLiteral("Saved for future dictation: \"teh\" -> \"the\"")},
        {ManualDictionarySaveOutcome::updatedCorrection(QStringLiteral("kube"), QStringLiteral("Kubernetes")),
         QStringLiteral("Saved for next time: kube -> Kubernetes"),
         QStringLiteral("Saved for future dictation: \"kube\" -> \"Kubernetes\"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.outcome.transientMessage(), c.transient);
        EXPECT_EQ(c.outcome.bannerMessage(), c.banner);
    }
}

TEST(ManualDictionarySaveOutcome, EqualOnlyForTheSameCaseAndPayload)
{
    const auto added = ManualDictionarySaveOutcome::addedCorrection(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(added, ManualDictionarySaveOutcome::addedCorrection(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_NE(added, ManualDictionarySaveOutcome::updatedCorrection(QStringLiteral("a"), QStringLiteral("b")));
    // The comparison is case-sensitive: b and B make different corrections.
    EXPECT_NE(added, ManualDictionarySaveOutcome::addedCorrection(QStringLiteral("a"), QStringLiteral("B")));
}
