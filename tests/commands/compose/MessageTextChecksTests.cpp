// The composer's deterministic text work as tables: templates, the body cut from a command, the
// echo removed from an answer, the shape and truncation checks, and the sender's sign-off.

#include "commands/compose/MessageTemplates.h"
#include "commands/compose/MessageTextChecks.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Context = MessageOutputContext;

// Covers the parts of the fixed draft one by one, then the draft put together from them; this is
// the text the composer returns when it refuses a model's answer.
TEST(MessageTemplates, GreetingsAndBodies)
{
    EXPECT_EQ(MessageTemplates::greeting(std::nullopt), QStringLiteral("Hi,"));
    // A blank recipient is treated like a missing one, so no greeting ends up with a gap before
    // its comma.
    EXPECT_EQ(MessageTemplates::greeting(QStringLiteral("   ")), QStringLiteral("Hi,"));
    // Family words such as `mama` get `Dear`, while other recipients get `Hi`. Each word is
    // capitalised, which is why `my landlord` becomes `My Landlord`.
    EXPECT_EQ(MessageTemplates::greeting(QStringLiteral("mama")), QStringLiteral("Dear Mama,"));
    EXPECT_EQ(MessageTemplates::greeting(QStringLiteral("my landlord")), QStringLiteral("Hi My Landlord,"));
    // `recipient` is an input as well: it tells the extraction which name to cut out of `text`.
    struct Case {
        QString text;
        std::optional<QString> recipient;
        QString body;
    };
    // In the first row all up to and including `dass` goes, then the rest gets a capital and a
    // full stop; the German word order is left alone. The third row has no command and only gets
    // that finish. `Dr. Who?` contains characters that are special in a regular expression, so the
    // name has to match literally.
    const QList<Case> cases = {
        {QStringLiteral("schreib an Mama, dass ich später komme"), QStringLiteral("Mama"), QStringLiteral("Ich später komme.")},
        {QStringLiteral("Nachricht, ich komme später"), std::nullopt, QStringLiteral("Ich komme später.")},
        {QStringLiteral("ich komme später"), std::nullopt, QStringLiteral("Ich komme später.")},
        {QStringLiteral("write to Dr. Who? see you soon"), QStringLiteral("Dr. Who?"), QStringLiteral("See you soon.")},
        // "das" before a noun is the article and stays; before a pronoun it is a misspelt "dass".
        {QStringLiteral("Nachricht, das Meeting fällt aus"), std::nullopt, QStringLiteral("Das Meeting fällt aus.")},
        {QStringLiteral("Nachricht an Tim, das ich später komme"), QStringLiteral("Tim"), QStringLiteral("Ich später komme.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageTemplates::extractAndCleanBody(c.text, c.recipient), c.body) << c.text.toStdString();
    // A blank sender leaves the closing bare. With a name, the closing gains a comma and the name
    // goes on the next line, as in the `Ada` case below.
    EXPECT_EQ(MessageTemplates::deterministicFallbackMessage(QStringLiteral("tim"), QStringLiteral("See you."), QStringLiteral(" ")),
              QStringLiteral("Hi Tim,\n\nSee you.\n\nBest regards"));
    EXPECT_EQ(MessageTemplates::deterministicFallbackMessage(std::nullopt, QStringLiteral("See you."), QStringLiteral("Ada")),
              QStringLiteral("Hi,\n\nSee you.\n\nBest regards,\nAda"));
}

// These bodies arrive already separated from the command but may still repeat parts of it, such as
// the verb, the recipient or the joining `that`.
TEST(MessageTextChecks, BodiesLoseTheirCommandWords)
{
    struct Case {
        QString body;
        QString normalized;
    };
    // Unlike `extractAndCleanBody`, this adds no full stop to a body it was given. `about`
    // survives because it belongs to the content, and the line break in the third row becomes a
    // space. The last two rows show that the opening `to` is what triggers the cut: the same
    // sentence without it is kept whole.
    const QList<Case> cases = {
        {QStringLiteral("Write me a short email to my landlord, that the meeting moves to Friday"), QStringLiteral("The meeting moves to Friday")},
        {QStringLiteral("write an email about the budget"), QStringLiteral("About the budget")},
        {QStringLiteral("schreib mir eine kurze Nachricht an Tim, dass ich\nspäter komme"), QStringLiteral("Ich später komme")},
        {QStringLiteral("to Tim the train is late"), QStringLiteral("Is late")},
        {QStringLiteral("the train is late"), QStringLiteral("The train is late")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageTextChecks::normalizeBodyText(c.body, QString(), std::nullopt), c.normalized) << c.body.toStdString();
    // With an empty body the raw command is used instead, and the recipient helps to cut it. The
    // result then ends in a full stop, as it does from `extractAndCleanBody`.
    EXPECT_EQ(MessageTextChecks::normalizeBodyText(QString(), QStringLiteral("Nachricht an Tim, dass ich komme"), QStringLiteral("Tim")),
              QStringLiteral("Ich komme."));

    // Only the command words before the name are removed, so `Tim:` stays and `hi tim` keeps its
    // case. The `Tone:` line disappears, double spaces shrink to one, and several blank lines
    // become a single one.
    EXPECT_EQ(MessageTextChecks::stripCommandLeadFromFinalOutput(
                  QStringLiteral("write an email to Tim: hi tim,\n\nTone: friendly\nSee you  soon.\n\n\n\nBest")),
              QStringLiteral("Tim: hi tim,\n\nSee you soon.\n\nBest"));
}

// The two checks answer different questions, so each row states both: whether the text stops too
// early, and whether it is laid out like a message.
TEST(MessageTextChecks, ShapeAndTruncation)
{
    const QString body = QStringLiteral("We moved the launch review to Friday at ten because the slides need one more pass, and the "
                                        "numbers from finance arrive on Thursday evening, so please bring your notes.");
    // The reference e-mail with all the parts the shape check accepts; two rows below change it in
    // one place each, so a different outcome has one cause.
    const QString email = QStringLiteral("Subject: Launch review\nHi Tim,\n") + body + QStringLiteral("\nThanks a lot.\nSee you.\nBest regards");
    struct Case {
        const char* name;
        QString text;
        Context context;
        bool truncated;
        bool shaped;
    };
    // Final punctuation alone decides nothing: `Best regards` and `Cheers` are finished without
    // it, `bring the slides` is not, and three dots count as a cut although they end in a full
    // stop. The single line is complete but has no message layout.
    const QList<Case> cases = {
        {"finished e-mail", email, Context::email, false, true},
        {"e-mail without subject", QString(email).replace(QStringLiteral("Subject: "), QString()), Context::email, false, false},
        {"closing with a comma is cut off", QString(email).append(QLatin1Char(',')), Context::email, true, true},
        {"ends mid-clause", QStringLiteral("Hi Tim,\nwe meet at ten and"), Context::message, true, true},
        {"single line", QStringLiteral("Hi Tim, we meet at ten tomorrow."), Context::message, false, false},
        {"three dots", QStringLiteral("Hi Tim,\nwe meet at ten..."), Context::message, true, true},
        {"a closing after a blank line", QStringLiteral("Hi Tim,\n\nSee you at ten.\n\nCheers"), Context::message, false, true},
        {"a long message without an ending", QStringLiteral("Hi Tim,\nsee you at ten\nbring the slides"), Context::message, true, true},
    };
    for (const Case& c : cases) {
        // Several rows expect `true` from both checks, so neither can stand in for the other.
        EXPECT_EQ(MessageTextChecks::looksTruncatedOutput(c.text, c.context), c.truncated) << c.name;
        EXPECT_EQ(MessageTextChecks::looksLikeMessageOutput(c.text, c.context), c.shaped) << c.name;
    }
}

TEST(MessageTextChecks, SenderSignOff)
{
    // Fixes the context and the name, so the cases below differ only in how the text ends.
    const auto signoff = [](const QString& text) {
        return MessageTextChecks::appendSenderSignoffIfNeeded(text, Context::email, QStringLiteral("Ada"));
    };
    // A last line of thanks already serves as the closing, so the name goes directly under it.
    EXPECT_EQ(signoff(QStringLiteral("Hi,\n\nThanks again for everything!")), QStringLiteral("Hi,\n\nThanks again for everything!\nAda"));
    // An ordinary sentence is no closing, so `Best` is added after a blank line, followed by the
    // name.
    EXPECT_EQ(signoff(QStringLiteral("Hi,\n\nSee you Friday.")), QStringLiteral("Hi,\n\nSee you Friday.\n\nBest\nAda"));
    // A placeholder left by the model is replaced, not followed by a second name.
    EXPECT_EQ(signoff(QStringLiteral("Hi,\n\nSee you.\n\nBest regards,\n[Your Name]")), QStringLiteral("Hi,\n\nSee you.\n\nBest regards,\nAda"));
    // The name is found regardless of case, and the text comes back unchanged, capitals included.
    EXPECT_EQ(signoff(QStringLiteral("Hi,\n\nSee you.\nADA")), QStringLiteral("Hi,\n\nSee you.\nADA"));
    // Plain messages are not signed, even when a name is known.
    EXPECT_EQ(MessageTextChecks::appendSenderSignoffIfNeeded(QStringLiteral("See you."), Context::message, QStringLiteral("Ada")),
              QStringLiteral("See you."));
}

}  // namespace
}  // namespace ploxen
