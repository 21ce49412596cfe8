#pragma once

// Recognises a spoken request for a message or an e-mail to somebody ("write an e-mail to ...",
// "Nachricht an ...", "écris un email à ...", "dile a ... que ...") and pulls out the recipient and
// the body, in German, English, French and Spanish. It decides only; composing is the callers'.
// Constant patterns, compiled once; any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct MessageIntent {
    bool isMessage = false;
    std::optional<QString> recipient;
    std::optional<QString> body;
    QString originalCommand;  // letter case intact; empty when no message

    static MessageIntent none() { return {}; }
    friend bool operator==(const MessageIntent&, const MessageIntent&) = default;
};

class MessageIntentDetector {
public:
    static const MessageIntentDetector& shared();

    static const QStringList& strongPatterns();

    MessageIntent parse(const QString& command) const;
    bool mightBeMessageCommand(const QString& command) const;
    // The command itself is a compose request ("write an email to ...", after an optional
    // greeting word).
    bool hasExplicitComposePrefix(const QString& command) const;

    std::optional<QString> extractRecipient(const QString& original) const;
    std::optional<QString> extractBody(const QString& original, const std::optional<QString>& recipient) const;
};

}  // namespace ploxen
