// What a lane's text becomes before anyone sees it, and whether the runner accepts it: a table of
// (kind, mode, JSON, source, model text) -> (sanitised text, accepted).

#include "commands/textcommand/TextCommandOutputSanitizer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using CommandKind = TextCommandKind;
using SanitizeMode = TextCommandSanitizationMode;

// Puts each row's raw model text through sanitize and then gives the sanitised result, not the raw
// text, to isValid with the same kind, JSON flag, source and mode. A row therefore fixes two
// answers: what is left of the text and whether that remainder is accepted. Rows leave out
// trailing fields to get the defaults, which are no source, user-facing mode and no JSON.
struct Case {
    const char* name;
    CommandKind kind;
    QString raw;
    // Filled in for rejected rows too. It is empty where the whole answer was discarded, and
    // otherwise holds the text that isValid turned down.
    QString clean;
    bool valid;
    // The text the command worked on. It settles what belongs to the original: curly quotes around
    // a translation are removed when the source is plain, but stay when the source was quoted as
    // well.
    std::optional<QString> source = std::nullopt;
    // The mode changes how much is cleaned: inline writing keeps an opening line such as "Here is
    // it", which user-facing and passthrough text lose.
    SanitizeMode mode = SanitizeMode::userFacing;
    // In JSON mode a code fence is taken off, and the remainder counts as valid only with an
    // object in it: {"a": 1} passes, "no object" does not.
    bool json = false;
};

TEST(TextCommandOutputSanitizer, ModelTextBecomesUserTextOrIsRejected)
{
    // The left and right double curly quotation marks, given by code point.
    const QString ldq = QString(QChar(0x201C)), rdq = QString(QChar(0x201D));
    // Several rows sit on either side of a limit, so changing one letter can change what they
    // test. The e-mail ending in "Al" has 19 characters and fails, the one ending in "Ala" has 20
    // and passes. For the drafts the quotes count: 18 characters keep their quotes, making 20, and
    // pass; 19 characters lose them, stay at 19 and fail.
    const QList<Case> cases = {
        {"inline writing is only trimmed", CommandKind::rephrase, QStringLiteral("  Here is it\nok "), QStringLiteral("Here is it\nok"), true,
         std::nullopt, SanitizeMode::inlineWriting},
        {"a translation label goes", CommandKind::translate, QStringLiteral("Translation: Good morning"), QStringLiteral("Good morning"), true},
        {"notes after the translation go", CommandKind::translate, QStringLiteral("Good morning\n\nNotes: formal register"),
         QStringLiteral("Good morning"), true},
        {"a correction discards the whole answer", CommandKind::translate,
         QStringLiteral("Good morning\nCorrection: the original has a mistake"), QString(), false},
        {"a notes heading of the source may be translated once", CommandKind::translate, QStringLiteral("Notes: bring cake"),
         QStringLiteral("Notes: bring cake"), true, QStringLiteral("Notizen: Kuchen mitbringen\nNotes: x")},
        {"curly quotes around a translation go", CommandKind::translate, ldq + QStringLiteral("Good morning") + rdq,
         QStringLiteral("Good morning"), true, QStringLiteral("Guten Morgen")},
        {"quotes the source had stay", CommandKind::translate, ldq + QStringLiteral("Good morning") + rdq,
         ldq + QStringLiteral("Good morning") + rdq, true, ldq + QStringLiteral("Guten Morgen") + rdq},
        {"a twice-labelled translation is rejected", CommandKind::translate, QStringLiteral("Translation: Translation: Hi"),
         QStringLiteral("Translation: Hi"), false},
        {"an opening phrase line goes", CommandKind::rephrase, QStringLiteral("Here is the rephrased text:\nPlease send it today."),
         QStringLiteral("Please send it today."), true},
        {"the same line after content stays", CommandKind::rephrase, QStringLiteral("Please send it.\nHere is more"),
         QStringLiteral("Please send it.\nHere is more"), true},
        {"a rephrasing that is only an opening phrase is empty", CommandKind::rephrase, QStringLiteral("Here is the text:"), QString(), false},
        {"an echo of the instructions goes with its paragraph", CommandKind::grammarCorrect,
         QStringLiteral("Okay.\nThe user wants me to fix it.\n\nWe meet at ten."), QStringLiteral("We meet at ten."), true},
        {"indentation of a list goes", CommandKind::rephrase, QStringLiteral("  - one\n    - two"), QStringLiteral("- one\n- two"), true},
        {"reasoning is removed", CommandKind::rephrase, QStringLiteral("<think>plan</think>\nSee you soon."), QStringLiteral("See you soon."),
         true},
        {"a leak marker rejects", CommandKind::rephrase, QStringLiteral("Reasoning: shorter is better.\nSee you."),
         QStringLiteral("Reasoning: shorter is better.\nSee you."), false},
        // Inline writing keeps the model's text as it is: only the leak check stands between a
        // leaked prompt and the user's field.
        {"a prompt label in inline writing rejects", CommandKind::rephrase, QStringLiteral("Mode: formal\nSee you soon."),
         QStringLiteral("Mode: formal\nSee you soon."), false, std::nullopt, SanitizeMode::inlineWriting},
        {"an open reasoning tag in inline writing rejects", CommandKind::rephrase, QStringLiteral("See you soon. <think"),
         QStringLiteral("See you soon. <think"), false, std::nullopt, SanitizeMode::inlineWriting},
        {"grammar keeps no echoed original", CommandKind::grammarCorrect, QStringLiteral("We meet.\nOriginal: we meets"),
         QStringLiteral("We meet.\nOriginal: we meets"), false},
        {"an e-mail of 19 characters is too short", CommandKind::emailDraft, QStringLiteral("Hi Bob, see you. Al"),
         QStringLiteral("Hi Bob, see you. Al"), false},
        {"an e-mail of 20 characters passes", CommandKind::emailDraft, QStringLiteral("Hi Bob, see you. Ala"),
         QStringLiteral("Hi Bob, see you. Ala"), true},
        {"an announced draft is an opening phrase", CommandKind::contentDraft, QStringLiteral("Here is your post: Launch day is here!"),
         QString(), false},
        {"a quoted draft of 18 characters keeps its quotes", CommandKind::contentDraft, QStringLiteral("\"Launch day is here\""),
         QStringLiteral("\"Launch day is here\""), true},
        {"a quoted draft of 19 characters loses them", CommandKind::contentDraft, QStringLiteral("\"Launch day is here!\""),
         QStringLiteral("Launch day is here!"), false},
        {"a fenced object in JSON mode", CommandKind::summarize, QStringLiteral("```json\n{\"a\": 1}\n```"), QStringLiteral("{\"a\": 1}"), true,
         std::nullopt, SanitizeMode::userFacing, true},
        {"JSON mode without an object", CommandKind::summarize, QStringLiteral("```\nno object\n```"), QStringLiteral("no object"), false,
         std::nullopt, SanitizeMode::userFacing, true},
        {"passthrough counts as user facing", CommandKind::article, QStringLiteral("Sure, here it is\nBody."), QStringLiteral("Body."), true,
         std::nullopt, SanitizeMode::passthrough},
    };
    // A label is taken off once, not until none is left: "Translation: Translation: Hi" becomes
    // "Translation: Hi", and isValid rejects that because a label still leads it. Cleaning and
    // checking thus back each other up, and a change to one can flip the result of the other.
    for (const Case& c : cases) {
        const QString clean = TextCommandOutputSanitizer::sanitize(c.raw, c.kind, c.json, c.source, c.mode);
        EXPECT_EQ(clean, c.clean) << c.name;
        // Uses the sanitiser's actual output, so a row whose cleaning goes wrong may fail here as
        // well; the first failure of the pair is the one to look at.
        EXPECT_EQ(TextCommandOutputSanitizer::isValid(clean, c.kind, c.json, c.source, c.mode), c.valid) << c.name;
    }
    // The labels go in order, each once: the second does not bring the first back.
    EXPECT_EQ(TextCommandOutputSanitizer::normalizeContentDraftOutput(QStringLiteral("Here is your post: Post: Launch day is here!")),
              QStringLiteral("Post: Launch day is here!"));
}

}  // namespace
}  // namespace ploxen
