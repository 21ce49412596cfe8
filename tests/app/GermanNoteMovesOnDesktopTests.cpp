// A note moved to one of the user's own drawers, asked in German of the real `ploxen` on a real
// desktop (support/PloxenOnDesktop.h), in a home whose notes are kept in drawers with German names
// (support/EverydayGermanCommands.h): typed into the assistant chat at a person's pace, and said
// with the AI-command keys held while speech plays. Each is the card of the note its words name,
// to the drawer they name; nothing moves while the user reads it, and the user's Run moves that
// note, and only that one, as the account keeps it on disk.

#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/EverydayGermanCommands.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kGermanMoveButton{QStringLiteral("push button")};
// How long a user reads a card before clicking.
constexpr auto kGermanMoveReadingTime = 4s;

class GermanNoteMovesOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        test::RealHome home{.dictations = 1, .meetings = 0, .notes = 0, .reminders = false};
        for (const EverydayGermanCommands::KeptNote& note : EverydayGermanCommands::keptNotes())
            home.drawerNotes.append({QString::fromUtf8(note.text), QString::fromUtf8(note.drawer)});
        home.drawers = EverydayGermanCommands::drawers();
        ASSERT_TRUE(test::prepareRealHome(desktop_, home)) << desktop_.error().toStdString();
        // The cloud hears what the keys' speech says.
        ASSERT_TRUE(desktop_.startTarget()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2));
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud")));
        ASSERT_TRUE(desktop_.startTray() && desktop_.startPloxen()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    // The drawer the home keeps the note `text` in now.
    QString drawerOf(const QString& text)
    {
        QTemporaryDir copy;
        if (!copy.isValid() || !desktop_.copyHomeTo(copy.path()))
            return QStringLiteral("(no home)");
        for (const QJsonObject& note : test::storedHistoryEntries(copy.path(), QStringLiteral("notes")))
            if (note.value(QStringLiteral("text")).toString() == text)
                return note.value(QStringLiteral("customCategoryName")).toString();
        return QStringLiteral("(no such note)");
    }

    // The move's card shows, naming the note and the drawer; the note stays where it is while the
    // user reads it; the user's Run moves it there, and the other notes stay in theirs.
    void movedOnTheUsersRun(const EverydayGermanCommands::NoteMove& move)
    {
        const QString note = QString::fromUtf8(move.note);
        const QString drawer = QString::fromUtf8(move.drawer);
        const QString before = drawerOf(note);
        ASSERT_NE(before, drawer);
        QHash<QString, QString> others;
        for (const EverydayGermanCommands::KeptNote& other : EverydayGermanCommands::keptNotes())
            if (QString::fromUtf8(other.text) != note)
                others.insert(QString::fromUtf8(other.text), drawerOf(QString::fromUtf8(other.text)));
        ASSERT_TRUE(chat_.waitForText(QStringLiteral("Move \u201C") + note + QStringLiteral("\u201D to ") + drawer))
            << chat_.texts().toStdString() << "\n" << log();
        ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kGermanMoveButton, QStringLiteral("Run")).has_value(); }, 30s))
            << chat_.texts().toStdString();
        test::pauseFor(kGermanMoveReadingTime);
        EXPECT_EQ(drawerOf(note), before) << "moved before the user's Run";
        ASSERT_TRUE(desktop_.clickOwnElement(kGermanMoveButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
        ASSERT_TRUE(chat_.waitForText(QStringLiteral("Moved note to ") + drawer + QLatin1Char('.'))) << log();
        EXPECT_TRUE(test::waitUntil([&] { return drawerOf(note) == drawer; }, 20s)) << drawerOf(note).toStdString();
        for (auto other = others.cbegin(); other != others.cend(); ++other)
            EXPECT_EQ(drawerOf(other.key()), other.value()) << other.key().toStdString();
    }

    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
};

// The table's move that names `drawer`, of letters the desktop's keyboard map has where it is
// typed (xdotool types an umlaut through a key it maps for a moment, which a loaded machine may
// read after the map is gone).
EverydayGermanCommands::NoteMove germanMoveTo(const char* drawer, bool typed)
{
    for (const EverydayGermanCommands::NoteMove& move : EverydayGermanCommands::noteMoves()) {
        const QString said = QString::fromUtf8(move.said);
        const bool plain = std::all_of(said.begin(), said.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (qstrcmp(move.drawer, drawer) == 0 && (plain || !typed))
            return move;
    }
    ADD_FAILURE() << "no move to " << drawer << " in the table";
    return {};
}

}  // namespace

TEST_F(GermanNoteMovesOnDesktop, AMoveTypedInTheChatOrSaidOnTheKeysWaitsAsACardAndTheRunMovesTheNote)
{
    ASSERT_TRUE(chat_.open()) << log();
    const EverydayGermanCommands::NoteMove typed = germanMoveTo("Arbeit", true);
    ASSERT_TRUE(chat_.send(QString::fromUtf8(typed.said))) << log();
    movedOnTheUsersRun(typed);

    const EverydayGermanCommands::NoteMove said = germanMoveTo("Privat", false);
    ASSERT_TRUE(desktop_.sayAsAiCommand(QString::fromUtf8(said.said))) << desktop_.error().toStdString() << log();
    movedOnTheUsersRun(said);
    EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}
