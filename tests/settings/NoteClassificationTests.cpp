#include "settings/NoteClassification.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(NoteClassification, InferredSections)
{
    struct Case {
        QString text;
        NoteSection section;
    };
    // Keywords are matched in English and German and without regard to case, as "KONTAKT" shows.
    // Text without a keyword, or with nothing but whitespace, falls to the inbox.
    const std::vector<Case> cases = {
        {QStringLiteral("Einkaufsliste: Milch, Eier"), NoteSection::groceries},
        {QStringLiteral("Meeting notes: agenda"), NoteSection::work},
        // The head pass comes before the anywhere pass.
        {QStringLiteral("Remember to buy groceries"), NoteSection::remember},
        {QStringLiteral("Zu merken: Ideen sammeln"), NoteSection::remember},
        // No head matches; anywhere, groceries comes first.
        {QStringLiteral("Buy groceries and remember milk"), NoteSection::groceries},
        // Keywords match inside words.
        {QStringLiteral("Fix the network cable"), NoteSection::work},
        {QStringLiteral("Call the bank about the idea"), NoteSection::ideas},
        {QStringLiteral("  KONTAKT: Dana"), NoteSection::contacts},
        // Leading colons give no head piece; spaces and tabs around the head go.
        {QStringLiteral(":: \tidee: app"), NoteSection::ideas},
        {QStringLiteral("Call the bank"), NoteSection::inbox},
        {QStringLiteral(" \n "), NoteSection::inbox},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteClassification::inferNoteSection(c.text), c.section) << c.text.toStdString();
}

TEST(NoteClassification, CategoryAssignments)
{
    // A known name gives its section and no custom name. Any other name goes to the inbox and
    // keeps its own spelling, trimmed: "  Travel " becomes "Travel". A blank name leaves the
    // custom name unset rather than empty.
    struct Case {
        QString name;
        NoteCategoryAssignment assignment;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("to remember"), {NoteSection::remember, std::nullopt}},
        {QStringLiteral("REMEMBER"), {NoteSection::remember, std::nullopt}},
        {QStringLiteral(" Groceries\n"), {NoteSection::groceries, std::nullopt}},
        {QStringLiteral("  Travel "), {NoteSection::inbox, QStringLiteral("Travel")}},
        {QStringLiteral(" \t"), {NoteSection::inbox, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteClassification::categoryAssignment(c.name), c.assignment) << c.name.toStdString();
}

TEST(NoteClassification, ListTexts)
{
    struct Case {
        QString text;
        bool isList;
    };
    // One line that starts with a list marker is enough, but separators need at least three parts:
    // "Milk; eggs" has two and fails. Blank lines are not counted, so "milk\n\n\n eggs" is also
    // two. A marker needs a space after it, which keeps "-eggs" and "1.5" from counting.
    const std::vector<Case> cases = {
        {QStringLiteral("Milk; eggs; bread"), true},
        {QStringLiteral("Milk; eggs"), false},
        {QStringLiteral("- milk"), true},
        {QStringLiteral("Intro\n  • milk"), true},
        {QStringLiteral("Intro\n2) call"), true},
        {QStringLiteral("a) call"), true},
        {QStringLiteral("Milk -eggs"), false},
        {QStringLiteral("milk - eggs - bread"), true},
        {QStringLiteral("milk\n\n eggs \n bread"), true},
        {QStringLiteral("milk\n\n\n eggs"), false},
        {QStringLiteral("1.5 litres of milk"), false},
        {QStringLiteral("  "), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteClassification::shouldCreateListTasks(c.text), c.isList) << c.text.toStdString();
}

TEST(NoteClassification, InformationalNotes)
{
    // Counts the calls to findsTask, to show when the extractor is run and not just what the
    // result is.
    int extractions = 0;
    const auto findsTask = [&](const QString&) {
        ++extractions;
        return QList<NoteTaskItem>{NoteTaskItem{.text = QStringLiteral("x")}};
    };
    const auto findsNothing = [](const QString&) { return QList<NoteTaskItem>(); };

    // The extractor would report a task here, so a true result shows that the marker outranks it.
    EXPECT_TRUE(NoteClassification::looksInformationalNote(QStringLiteral("Call Dana, FYI"), findsTask));
    EXPECT_TRUE(NoteClassification::looksInformationalNote(QStringLiteral("Read Later: the article"), findsTask));
    EXPECT_EQ(extractions, 0);  // a marker settles it
    // Without a marker the extractor decides, and it is run once: a task found means the note is
    // not informational. The same text with findsNothing gives the opposite answer.
    EXPECT_FALSE(NoteClassification::looksInformationalNote(QStringLiteral("Call Dana"), findsTask));
    EXPECT_EQ(extractions, 1);
    EXPECT_TRUE(NoteClassification::looksInformationalNote(QStringLiteral("Call Dana"), findsNothing));
}
