// The note auto-formatter: shopping lists by rule, other notes through the polisher or its
// clean-up, and a delayed write-back that never overwrites a newer edit.

#include "notes/intelligence/NoteAutoFormatter.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(NoteAutoFormatter, TurnsADictatedShoppingListIntoAHeadedList)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("Ich brauche Milch, Eier und Brot."), QStringLiteral("Einkaufsliste:\n- Milch\n- Eier\n- Brot")},
        {QStringLiteral("I need to buy milk, eggs and bread."), QStringLiteral("Shopping list:\n- milk\n- eggs\n- bread")},
        {QStringLiteral("I need bread. I need milk, eggs"), QStringLiteral("Shopping list:\n- milk\n- eggs")},
        {QStringLiteral("Einkaufen: Milch, Brot und Eier"), QStringLiteral("Einkaufsliste:\n- Einkaufen: Milch\n- Brot\n- Eier")},
        {QStringLiteral("Shopping: apples; pears • plums"), QStringLiteral("Shopping list:\n- Shopping: apples\n- pears\n- plums")},
        {QStringLiteral("I need to buy milk"), std::nullopt},
        {QStringLiteral("Call the bank, then lunch, then gym"), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(qPrintable(text));
        EXPECT_EQ(NoteAutoFormatter::formatShoppingList(text), expected);
    }
}

namespace {

// Records what the formatter asks for and writes back. The formatter is declared last because it
// is built from the scheduler of time and its callbacks use the fields above it. Unless polished
// is set, polishing succeeds with "Tidy: " before the text; the clean-up adds "Clean: " and
// trailing spaces, so the prefix of a result tells which way it went.
struct FormatterFixture {
    test::VirtualTime time;
    std::optional<Result<QString, QString>> polished;
    int polishCalls = 0;
    PolishRequest lastRequest;
    QMap<QUuid, QString> notes;
    QList<std::pair<QUuid, QString>> updates;
    NoteAutoFormatter formatter{
        {[this](QString text, PolishRequest request) -> QCoro::Task<Result<QString, QString>> {
             ++polishCalls;
             lastRequest = request;
             co_return polished.value_or(Result<QString, QString>(QStringLiteral("Tidy: ") + text));
         },
         [](const QString& text) { return QStringLiteral("Clean: ") + text + QStringLiteral("  "); },
         [] { return QStringList{QStringLiteral("Ploxen")}; }, [] { return QMap<QString, QString>{{QStringLiteral("teh"), QStringLiteral("the")}}; },
         [this](const QUuid& id) { return notes.contains(id) ? std::optional(notes.value(id)) : std::nullopt; },
         [this](const QUuid& id, const QString& text) { updates.append({id, text}); }},
        time.scheduler()};

    QString format(const QString& text) { return test::finishOn(time, formatter.formatNow(text)); }
};

}  // namespace

TEST(NoteAutoFormatter, OtherNotesGoThroughThePolisherThenItsCleanUp)
{
    FormatterFixture f;
    // Blank text comes back empty without a call to the polisher.
    EXPECT_EQ(f.format(QStringLiteral(" \n ")), QString());
    EXPECT_EQ(f.polishCalls, 0);
    // The text is trimmed before it is polished; otherwise two spaces would follow "Tidy:". The
    // missing "Clean: " shows that a good answer does not go through the fallback.
    EXPECT_EQ(f.format(QStringLiteral("  call the bank ")), QStringLiteral("Tidy: call the bank"));
    EXPECT_EQ(f.lastRequest.preset, ContextPreset::notes);
    EXPECT_EQ(f.lastRequest.formatTarget, FormatTarget::note);
    EXPECT_EQ(f.lastRequest.outputMode, OutputMode::autoFormat);
    // The user's own word is mapped to itself; the replacement of "teh" does not appear in this
    // dictionary.
    EXPECT_EQ(f.lastRequest.dictionary, (QMap<QString, QString>{{QStringLiteral("Ploxen"), QStringLiteral("Ploxen")}}));
    EXPECT_EQ(f.lastRequest.customInstructions, NoteAutoFormatter::kCustomInstructions);

    f.polished = failure(QStringLiteral("offline"));
    EXPECT_EQ(f.format(QStringLiteral("call the bank")), QStringLiteral("Clean: call the bank"));
    // A polisher that succeeds with nothing but white space is treated like one that failed, so
    // the note's text is not lost.
    f.polished = Result<QString, QString>(QStringLiteral("  \n"));
    EXPECT_EQ(f.format(QStringLiteral("call the bank")), QStringLiteral("Clean: call the bank"));
    // One good, one failed and one blank answer; the blank note at the start is not among them.
    EXPECT_EQ(f.polishCalls, 3);
}

TEST(NoteAutoFormatter, AScheduledFormatWritesBackOnceAndOnlyOverItsOwnText)
{
    FormatterFixture f;
    const QUuid kept = QUuid::createUuid();
    const QUuid edited = QUuid::createUuid();
    // The formatter compares a note's current text with the scheduled one, so both notes must be
    // stored with exactly the text they are scheduled with.
    f.notes = {{kept, QStringLiteral("call the bank")}, {edited, QStringLiteral("buy stamps")}};
    f.formatter.schedule(kept, QStringLiteral("call the bank"));
    f.formatter.schedule(kept, QStringLiteral("something else"));  // still pending: dropped
    f.formatter.schedule(edited, QStringLiteral("buy stamps"));
    // The delay is 900 milliseconds: nothing may be written after 899, and the one millisecond
    // added below makes it due.
    f.time.advance(std::chrono::milliseconds(899));
    EXPECT_TRUE(f.updates.isEmpty());
    // The user edits the second note before its formatting finishes.
    f.notes[edited] = QStringLiteral("buy stamps and envelopes");
    f.time.advance(std::chrono::milliseconds(1));
    // Lets the formatting that has just become due run to its end before the updates are checked.
    f.time.settle();
    // A single entry proves two things: the second call for the same note did not replace or
    // repeat the first, and the edited note, whose text no longer matches, was left alone.
    EXPECT_EQ(f.updates, (QList<std::pair<QUuid, QString>>{{kept, QStringLiteral("Tidy: call the bank")}}));
    // The pending mark is gone once the text is written back.
    EXPECT_FALSE(f.formatter.isPending(kept));
}
