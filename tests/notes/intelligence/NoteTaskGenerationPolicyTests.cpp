// The domain, hint and grounding check used when a model generates tasks for a note.

#include "notes/intelligence/NoteTaskGenerationPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using Domain = NoteTaskGenerationDomain;

// Puts short German and English notes through the policy's text rules and compares the answers
// with tables. The first test asks for a note's domain and for the hint that goes with it; the
// second asks whether a generated task has enough in common with its note. The calls are static
// and share no state, so cases can be added in any order.
TEST(NoteTaskGenerationPolicy, FindsTheDomainAndTheHintInTheNotesLanguage)
{
    struct Case {
        QString note;
        Domain domain;
        QString hintStart;
    };
    // Bread alone does not decide: "Milch und Brot besorgen" stays shopping, while "Brot backen"
    // and sourdough are baking. The German shopping and cooking notes get German hints, but the
    // German baking note gets the English one.
    const Case cases[] = {
        {QStringLiteral("Milch und Brot besorgen"), Domain::shopping, QStringLiteral("Einkaufen: Bedarf")},
        {QStringLiteral("Groceries for the week"), Domain::shopping, QStringLiteral("Shopping: clarify")},
        {QStringLiteral("Sourdough bread for Sunday"), Domain::breadBaking, QStringLiteral("Bread baking steps")},
        {QStringLiteral("Ich muss Brot backen"), Domain::breadBaking, QStringLiteral("Bread baking steps")},
        {QStringLiteral("Recall the offer"), Domain::contactFollowUp, QStringLiteral("Contact follow-up")},
        {QStringLiteral("Morgen essen kochen"), Domain::cooking, QStringLiteral("Kochen:")},
        {QStringLiteral("Finish homework"), Domain::workReminder, QStringLiteral("Work task")},
        {QStringLiteral("Paint the fence"), Domain::defaultTopic, QStringLiteral("Infer ordinary next actions")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.note));
        EXPECT_EQ(NoteTaskGenerationPolicy::inferDomain(c.note), c.domain);
        EXPECT_TRUE(NoteTaskGenerationPolicy::domainHint(c.note).startsWith(c.hintStart)) << qPrintable(NoteTaskGenerationPolicy::domainHint(c.note));
    }
}

TEST(NoteTaskGenerationPolicy, AcceptsOnlyTasksThatShareAKeywordOrADomainTermWithTheNote)
{
    struct Case {
        QString task;
        QString note;
        bool grounded;
    };
    // "Preheat the oven" shares just "the" with its note, which does not count. "Knead the dough"
    // shares no more, yet passes on a baking term, and PARTY matches in spite of its capitals. A
    // note made of small words and "tomorrow" gives nothing to compare with, so whatever task
    // comes is accepted.
    const Case cases[] = {
        {QStringLiteral("Preheat the oven"), QStringLiteral("Bake bread for the party"), false},
        {QStringLiteral("Knead the dough"), QStringLiteral("Bake bread for the party"), true},
        {QStringLiteral("Send out PARTY invitations"), QStringLiteral("Bake bread for the party"), true},
        {QStringLiteral("Anything at all"), QStringLiteral("Do it now, to me, tomorrow"), true},
        {QStringLiteral("Prepare the slides"), QStringLiteral("Quarterly report at work"), false},
        {QStringLiteral("Email the quarterly numbers"), QStringLiteral("Quarterly report at work"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.task + QStringLiteral(" / ") + c.note));
        EXPECT_EQ(NoteTaskGenerationPolicy::isSemanticallyGrounded(c.task, c.note), c.grounded);
    }
}
