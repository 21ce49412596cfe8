#pragma once

// Turns a rough spoken instruction ("write a message to my brother that I am late") into a
// send-ready short message or e-mail: it picks e-mail or message, a tone and a language from the
// instruction's words, asks the text lanes for a draft, runs the answer through its quality gates
// and puts the deterministic draft in place of an answer that fails them. Never throws: a failed
// model call is a failure value with a user-facing text. Logs never carry the message.

#include "commands/TextCommandRunner.h"
#include "commands/compose/MessageTextChecks.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

struct MessageComposeRequest {
    QString rawText;
    std::optional<QString> recipient;
    std::optional<QString> body;
    QString languageHint;
    int timeoutMs = 0;
    // Written by the on-device model only (the user chose it): nothing of it leaves the computer.
    bool onDeviceOnly = false;
};

struct MessageComposeFailure {
    enum class Kind { generationError, emptyInput, invalidModelOutput };
    Kind kind = Kind::emptyInput;
    QString detail;  // the runner's description, for generationError

    QString userFacingMessage() const;
    QString debugLabel() const;
    friend bool operator==(const MessageComposeFailure&, const MessageComposeFailure&) = default;
};

// The final text (also the deterministic draft), or the failure.
using MessageComposeResult = Result<QString, MessageComposeFailure>;

enum class MessageTone { automatic, professional, friendly, assertive, empathetic, persuasive, apologetic, casual, diplomatic };

class MessageComposer {
public:
    // Where the sender's name comes from, first non-empty wins.
    struct SenderSources {
        std::optional<QJsonObject> userMetadata;  // the signed-in account's metadata
        std::optional<QString> userEmail;
        QString systemFullName;
    };
    struct Services {
        TextCommandRunner* runner = nullptr;  // none: the process's shared runner
        std::function<SenderSources()> senderSources;
    };

    explicit MessageComposer(Services services);

    // `writtenBy`, when given, learns what wrote the text: the model whose draft passed the gates,
    // or the fixed rules of the deterministic draft.
    QCoro::Task<MessageComposeResult> compose(MessageComposeRequest request, CancellationToken token = {},
                                              std::optional<TextAuthor>* writtenBy = nullptr) const;

    // The pieces, for their own tests.
    static MessageOutputContext outputContext(const QString& rawText);
    static MessageTone tone(const QString& rawText);
    static double temperature(MessageTone tone);
    static QString language(const QString& rawText, const QString& languageHint);  // "de" or "en"
    static std::optional<QString> resolvedSenderDisplayName(const SenderSources& sources);
    static QString systemPrompt();
    static QString userPrompt(MessageOutputContext context, const QString& language, MessageTone tone,
                              const std::optional<QString>& recipient, const std::optional<QString>& sender, const QString& body);
    // The gated text, or none when the answer fails a gate.
    static std::optional<QString> passQualityGate(const QString& cleanOutput, MessageOutputContext context);

private:
    Services services_;
};

}  // namespace ploxen
