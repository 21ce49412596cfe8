// The README's keys for a keyboard and screen-reader user, held to what the application does: each
// row of its table is named here with the tests that walk what the row says (most of them a
// keyboard user on a real desktop), and each of those tests is one of the suite. A row the table
// here does not know fails, as does a row it knows that the README no longer has, so the README
// cannot promise a key nobody tries.

#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace {

// The section's table: its first cell (where), for each row.
QStringList readmeKeyRows()
{
    // The README is found relative to the resources folder, so it has to stay one level above that
    // folder.
    QFile file(ploxen::test::resourcesFolder() + QStringLiteral("/../README.md"));
    // An unreadable README gives an empty list, as a missing heading does below. The test asserts
    // that the list is not empty, so neither case can pass as a table with nothing to check.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The heading is matched word for word with a line feed on both sides. Rewording it in the
    // README means changing it here too, or no rows are found.
    const qsizetype start = text.indexOf(QStringLiteral("\n## From the keyboard, and with a screen reader\n"));
    if (start < 0)
        return {};
    // The search starts one past the match because the section's own heading also begins with
    // "\n## " and would be found again at start. A "###" subheading does not end the section,
    // since a space must follow the two hashes. When no later section exists, end is -1 and the
    // text is taken to its end.
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    QStringList rows;
    for (const QString& line : text.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char('\n'))) {
        // The outer pipes yield an empty cell at each end, so "| a | b | c |" splits into five
        // cells with the first column at index 1.
        const QStringList cells = line.split(QLatin1Char('|'));
        // The size check has to come first: a line of prose without a pipe splits into a single
        // cell, and cells[1] would be out of range. The other checks drop the header, the dashed
        // separator and rows whose first cell is blank.
        if (cells.size() < 5 || cells[1].trimmed().isEmpty() || cells[1].trimmed() == QLatin1String("where")
            || cells[1].trimmed().startsWith(QLatin1String("---")))
            continue;
        rows << cells[1].trimmed();
    }
    return rows;
}

// Every "Suite.Case" the test sources define.
QSet<QString> definedTests()
{
    // The names are read from the source text, so a test need not be linked into this binary to be
    // found. The word boundary keeps out macros that merely end in TEST, such as TYPED_TEST, and
    // the \s* parts allow a definition broken over several lines.
    static const QRegularExpression definition(QStringLiteral("\\bTEST(?:_F|_P)?\\(\\s*(\\w+)\\s*,\\s*(\\w+)\\s*\\)"));
    QSet<QString> names;
    // Only files ending in "Tests.cpp" are searched, at any depth. A test named in the table below
    // but defined in a file with another ending would be reported as missing.
    QDirIterator files(ploxen::test::resourcesFolder() + QStringLiteral("/../tests"), {QStringLiteral("*Tests.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A source that cannot be read is skipped here. If a row names one of its tests, the
        // failure shows up at that row.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = definition.globalMatch(source); it.hasNext();) {
            const auto match = it.next();
            // A TEST_P case is kept under its plain "Suite.Case", without the instantiation prefix
            // or parameter suffix that gtest adds when it runs.
            names.insert(match.captured(1) + QLatin1Char('.') + match.captured(2));
        }
    }
    return names;
}

TEST(ReadmeKeys, EveryRowOfTheKeyboardTableIsWalkedByTheTestsItNames)
{
    // Each key is the first cell of a README row, compared exactly after trimming, so the two must
    // be edited together. A test may stand under several rows when it walks more than one of them.
    const QMap<QString, QStringList> walked{
        {QStringLiteral("every window"),
         {QStringLiteral("KeyboardOnDesktop.EveryPageWalksItsTabChainThroughNamedControlsInTheirStates"),
          QStringLiteral("KeyboardOnDesktop.ANoteWrittenAndEditedFromTheKeyboardIsStoredAsTypedAndTheFocusComesBack"),
          QStringLiteral("ScreenReaderStatesOnDesktop.TheCollapsedSidebarNamesItsPagesAndTheOpenNoteEditorKeepsShiftTab"),
          QStringLiteral("ScreenReaderWorkspaceOnDesktop.TheDocumentIsReadWithItsLinksAndButtonsAndEveryTabIsHeard"),
          QStringLiteral("SummaryWorkspaceOnX11.AScreenReaderStartedWhileTheWindowIsOpenReadsTheDocumentAndHearsTab")}},
        {QStringLiteral("a button"),
         {QStringLiteral("MeetingKeysOnDesktop.SpacePressesTheFocusedSidebarEntryAndReturnOnTheDocksRecordAndStopRunsTheMeeting"),
          QStringLiteral("FirstRunSetupOnDesktop.TheWholeSetupIsDoneFromTheKeyboardAlone"),
          QStringLiteral("KeyboardOnDesktop.EveryChangeMadeFromTheKeyboardIsSaidOnceWhereItHappens")}},
        {QStringLiteral("a group of choices (the speech provider's cards, a row of segments, a reminder's chips, the Dictionary's tabs)"),
         {QStringLiteral("KeyboardOnDesktop.AfterAChoiceTheFocusStaysOnTheOptionChosenInEveryGroup")}},
        {QStringLiteral("a combo box (the key bindings, the transcription language, the clean-up choices, the Work Timer's grouping)"),
         {QStringLiteral("KeyboardOnDesktop.EveryChoiceListIsHeardOpeningMovingAndClosing"),
          QStringLiteral("KeyboardOnDesktop.AKeyBindingChangesOnlyWhenPickedFromItsListAndTheFocusGoesBackToTheOpener"),
          QStringLiteral("KeyboardOnDesktop.TheFocusMovesOnceToWhereItGoesAsWhatHeldItGoes")}},
        {QStringLiteral("a popup, a menu, a sheet, Settings"),
         {QStringLiteral("KeyboardOnDesktop.AKeyBindingChangesOnlyWhenPickedFromItsListAndTheFocusGoesBackToTheOpener"),
          QStringLiteral("KeyboardOnDesktop.ANotesCardOpensItsMenuFromTheKeyboardAndMovesTheNote"),
          QStringLiteral("KeyboardOnDesktop.AResearchEntryOpensOnReturnAndClosesBackToItself"),
          QStringLiteral("KeyboardOnDesktop.EverySheetOverSettingsClosesWithEscapeOntoTheControlThatOpenedIt"),
          QStringLiteral("KeyboardOnDesktop.TheFocusMovesOnceToWhereItGoesAsWhatHeldItGoes"),
          QStringLiteral("KeyboardLayersOnDesktop.ThePagesSheetsAndPopupsOpenNamedWithTheirWordsAndKeepTheKeyboard"),
          QStringLiteral("KeyboardLayersOnDesktop.EveryQuestionBeforeADestructiveActionIsNamedWithItsWordsAndStartsOnCancel")}},
        {QStringLiteral("a note's card (Notes)"),
         {QStringLiteral("KeyboardOnDesktop.ANotesCardOpensItsMenuFromTheKeyboardAndMovesTheNote"),
          QStringLiteral("KeyboardOnDesktop.ANoteWrittenAndEditedFromTheKeyboardIsStoredAsTypedAndTheFocusComesBack"),
          QStringLiteral("KeyboardOnDesktop.ANotesCardIsHoveredOnlyUnderThePointerOrWhileTheKeyboardIsOnIt"),
          QStringLiteral("KeyboardLayersOnDesktop.EveryQuestionBeforeADestructiveActionIsNamedWithItsWordsAndStartsOnCancel")}},
        {QStringLiteral("a reminder's title (Reminders)"),
         {QStringLiteral("KeyboardOnDesktop.AReminderIsMadeRenamedAndDoneFromTheKeyboardWhileItsRowKeepsTheFocus"),
          QStringLiteral("RemindersPage.EditingCommitsThroughTheStoreAndEscapeOrAnotherRowDropsTheText")}},
        {QStringLiteral("a card that came up by itself (a due reminder, a finished countdown)"),
         {QStringLiteral("AlertCardsOnDesktop.AKeyboardUserReachesACardThatCameUpByItselfWithAltTabAndAnswersItWithItsKeys")}},
        {QStringLiteral("the quick answer's panel (and the map of a place beside it), which comes up by itself and leaves the keyboard in your field"),
         {QStringLiteral("AnswerPanelKeysOnDesktop.AKeyboardUserReachesTheAnswerThatCameUpByItselfWithAltTabAndPressesItsButtons"),
          QStringLiteral("WindowsComingUpByThemselvesOnX11.AltTabReachesEachTheUserMayTurnToAndItsKeysAreItsOwn")}},
        {QStringLiteral("the Meetings page"),
         {QStringLiteral("MeetingRecordingViewTest.SpacePressesTheFocusedControlAndIsTheMeetingsKeyOnlyWhereNoControlTakesIt"),
          QStringLiteral("MeetingKeysOnDesktop.SpacePressesTheFocusedSidebarEntryAndReturnOnTheDocksRecordAndStopRunsTheMeeting"),
          QStringLiteral("MeetingKeysOnDesktop.TabReachesTheMeetingsPageItselfWhoseSpaceStartsPausesAndResumesTheMeeting")}},
    };
    const QStringList rows = readmeKeyRows();
    ASSERT_FALSE(rows.isEmpty()) << "the README has no table of keys";
    const QSet<QString> tests = definedTests();
    // Stopping here gives one clear message instead of a failure for each test named above.
    ASSERT_FALSE(tests.isEmpty()) << "no test sources found";
    for (const QString& row : rows) {
        // The messages for missing tests give only the test's name, so the trace adds the row it
        // belongs to.
        SCOPED_TRACE(row.toStdString());
        // The check is needed because value() returns an empty list for an unknown key, and the
        // loop below would then pass without testing anything. It ends the whole test at the first
        // unknown row, while the EXPECT below lets all missing tests of the known rows be listed
        // in one run.
        ASSERT_TRUE(walked.contains(row)) << "no test walks what this row of the README says";
        for (const QString& test : walked.value(row))
            EXPECT_TRUE(tests.contains(test)) << test.toStdString() << " is no test of the suite";
    }
    // The opposite direction catches rows deleted from the README. A reworded row has already
    // stopped the test above, as a row the table does not know.
    for (const QString& row : walked.keys())
        EXPECT_TRUE(rows.contains(row)) << "the README has no row \"" << row.toStdString() << "\"";
}

}  // namespace
