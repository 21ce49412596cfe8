/*
 * Checks the exact English sentences the formatter returns for tool outcomes, with the default
 * locale fixed so that times do not depend on the machine's settings.
 */
#include "agent/AssistantResponseFormatter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace Say = AssistantResponseFormatter;

// The default locale belongs to the whole process, so it is put back after each test to keep it
// from reaching others.
class AssistantResponseFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the next line replaces it.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

TEST_F(AssistantResponseFormatterTest, SentencesCountAndQuoteAsTheToolsSayThem)
{
    // Built in local time already, so the clock reads 21:05 in whichever zone the test runs.
    const QDateTime lateEvening = QDateTime(QDate(2031, 7, 14), QTime(21, 5)).toLocalTime();
    const struct {
        QString said;
        const char* expected;
    } cases[] = {
        {Say::reminderCreated(QStringLiteral("Stretch")), "Reminder set: Stretch."},
        // Another day still shows only the time of day.
        {Say::reminderCreated(QStringLiteral("Stretch"), lateEvening), "Reminder set: Stretch at 21:05."},
        {Say::fileMove(3, 2, 1), "Found 3. Moved 2. Failed 1."},
        {Say::undoCompleted(1), "Undid last file action."},
        {Say::undoCompleted(0), "Undid last file action for 0 files."},
        {Say::searchResult(0, QStringLiteral("invoices")), "No files found matching \"invoices\"."},
        {Say::searchResult(1, QStringLiteral("tax")), "Found 1 file matching \"tax\"."},
        {Say::searchResult(12, QStringLiteral("tax")), "Found 12 files matching \"tax\"."},
        // The reason as a sentence, never the tool's name before it.
        {Say::failed(QStringLiteral("destination not accessible.")), "Destination not accessible."},
        {Say::failed(QString()), ""},
        {Say::fileOpen(QString()), "Opened ."},
    };
    // QString treats null and empty as equal, so the case that expects "" passes with either.
    for (const auto& c : cases)
        EXPECT_EQ(c.said, QString::fromUtf8(c.expected));
}

}  // namespace
}  // namespace ploxen
