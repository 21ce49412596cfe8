#pragma once

// A home as someone who has used Ploxen for a while has it, for the desktop tests of the main
// window's pages: an account signed in through the loopback backend (its session kept in the
// private Secret Service), 300 dictations over two months in English, German, Chinese, Japanese
// and with emoji (notes, "Notiz:" notes, translations, failed ones with and without their
// recording, cleaned-up ones with their processing record), and saved meetings with summaries and
// key points; notes in every category (long, Chinese, Japanese, emoji, with tasks and tags, one with
// a quick-context block) and active, repeating and completed reminders. Run before the launch the test checks: the first time in a test process it launches
// once to sign in and stops; later times start from a copy of the home that launch left. Then it
// writes the account's data.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <utility>

#include <functional>
#include <optional>

namespace ploxen {
class AssistantMemoryStore;
}

namespace ploxen::test {

class PloxenOnDesktop;

struct RealHome {
    QString email = QStringLiteral("ada@example.com");
    int dictations = 300;
    int meetings = 3;
    int notes = 40;
    bool reminders = true;
    // Notes in drawers of the user's own (text, drawer), after those above, and the user's drawers
    // beside "Recipes" (empty ones too; a drawer a note is kept in is one of them).
    QList<std::pair<QString, QString>> drawerNotes;
    QStringList drawers;
    // One more reminder, falling due this many seconds after the home is prepared: its alert
    // pops up while the application runs.
    std::optional<int> reminderDueInSeconds;
    // Local AI set aside during the first-run setup, so the home page offers to set it up later.
    bool localAIDeferred = false;
    // The meeting screen shows an hour-long meeting in Chinese and Japanese (120 timed segments,
    // some with a speaker) as the account's last meeting.
    bool longCjkLastMeeting = false;
    // Answers on the AI Research page, each with the sources it was read from.
    int researchAnswers = 0;
    // Finished work-timer sessions on the Work Timer page, newest first (each a task name).
    QStringList workTimerSessions;
    // Dictionary words Ploxen learned by itself, beside none added by hand (each one it keeps: a
    // name with inner capitals, a digit or a joiner, as "PostgreSQL" or "k8s").
    QStringList autoDictionaryWords;
    // The assistant chat holds a conversation: questions, long replies with code, Chinese and
    // emoji, and an agent's answer with its found files.
    bool chats = false;
    // Writes more of the assistant chat, after that conversation when there is one.
    std::function<void(AssistantMemoryStore&)> moreChat;
};

// False with `desktop.error()` saying why.
bool prepareRealHome(PloxenOnDesktop& desktop, const RealHome& home = {});

// Writes the assistant chat of `user` into the home of `desktop` through the store itself, in the
// account's folder under the home's data folder: `write` adds the messages. Whether the store's
// file is there then.
bool writeAccountChat(PloxenOnDesktop& desktop, const QUuid& user, const std::function<void(AssistantMemoryStore&)>& write);

// The dictation texts the home holds, in the order written (index 0 is the newest).
QString realHomeDictation(int index);

}  // namespace ploxen::test
