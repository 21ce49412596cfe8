#pragma once

// The assistant chat as a user works it on a real desktop (support/PloxenOnDesktop.h): opened from
// the tray's Settings... and the Assistant tab, each message clicked into the composer, typed word
// by word at a person's pace and sent with Return; what the application's windows show read over
// their inspection socket. Make it before the launch: it gives the launch that socket.

#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>

namespace ploxen::test {

class ChatOnDesktop {
public:
    explicit ChatOnDesktop(PloxenOnDesktop& desktop);

    // The main window from the tray, on its Assistant page: true once the composer shows.
    ::testing::AssertionResult open();
    // `words` typed into the composer and sent: true once the composer is empty again and the chat
    // shows the message once more than before.
    ::testing::AssertionResult send(const QString& words);
    // The composer clicked and `words` typed into it, not sent: true once it holds them.
    ::testing::AssertionResult type(const QString& words);
    // What the composer holds sent: the composer clicked and Return pressed, judged as `send` does.
    ::testing::AssertionResult sendWhatIsTyped();
    // What the composer holds; none while it does not show.
    std::optional<QString> composerText() const;
    // Until some window shows `text` (a reply), or `limit` passed.
    ::testing::AssertionResult waitForText(const QString& text, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Every text the application's windows show, one per line.
    QString texts() const;
    // A `said` shows on the chat's page below the newest `above` and, when given, above the `below`
    // that follows it there, as the user sees them.
    ::testing::AssertionResult showsBetween(const QString& said, const QString& above, const QString& below = {}) const;
    // The messages of the chat of the account signed in as `email`, oldest first, as its file on
    // disk holds them.
    QStringList storedMessages(const QString& email) const;
    const QString& socket() const { return socket_; }

private:
    // The composer's accessible name (its placeholder names the application); empty while it
    // does not show.
    QString composer() const;

    PloxenOnDesktop& desktop_;
    QString socket_;
};

}  // namespace ploxen::test
