#include "commands/compose/MessageComposer.h"

#include "commands/compose/MessageTemplates.h"
#include "records/DictationProcessingRecord.h"
#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Log.h"
#include "text/TextTools.h"

#include <QStringList>

namespace ploxen {

namespace {

struct ToneRow {
    MessageTone tone;
    QStringList keywords;
};

const QList<ToneRow>& toneTable()
{
    static const QList<ToneRow> rows{
        {MessageTone::professional, {QStringLiteral("professional"), QStringLiteral("formell"), QStringLiteral("professionell")}},
        {MessageTone::friendly, {QStringLiteral("friendly"), QStringLiteral("freundlich"), QStringLiteral("warm")}},
        {MessageTone::assertive, {QStringLiteral("assertive"), QStringLiteral("direkt"), QStringLiteral("klar und direkt")}},
        {MessageTone::empathetic, {QStringLiteral("empathetic"), QStringLiteral("empathisch"), QStringLiteral("einfühlsam")}},
        {MessageTone::persuasive, {QStringLiteral("persuasive"), QStringLiteral("überzeugend")}},
        {MessageTone::apologetic, {QStringLiteral("apologetic"), QStringLiteral("entschuldig")}},
        {MessageTone::diplomatic, {QStringLiteral("diplomatic"), QStringLiteral("diplomatisch")}},
        {MessageTone::casual, {QStringLiteral("casual"), QStringLiteral("locker"), QStringLiteral("informal")}},
    };
    return rows;
}

QString toneBlock(MessageTone tone)
{
    QStringList lines;
    switch (tone) {
    case MessageTone::automatic:
        lines = {QStringLiteral("Tone: Auto"), QStringLiteral("- Default to a friendly, human, non-corporate tone."),
                 QStringLiteral("- Keep it simple, warm, and easy to send right away."),
                 QStringLiteral("- Only become formal or corporate when the user explicitly asks for that.")};
        break;
    case MessageTone::professional:
        lines = {QStringLiteral("Tone: Professional"), QStringLiteral("- Formal but clear business language; no slang."),
                 QStringLiteral("- Use complete sentences and concise wording."),
                 QStringLiteral("- Structure: greeting, context, main point, clear call-to-action, sign-off."),
                 QStringLiteral("- Keep depth: avoid ultra-short 1-line body content."), QStringLiteral("- Keep neutral, factual, and respectful.")};
        break;
    case MessageTone::friendly:
        lines = {QStringLiteral("Tone: Friendly"), QStringLiteral("- Warm, approachable, conversational language."),
                 QStringLiteral("- Contractions are fine."), QStringLiteral("- Show genuine appreciation or interest when suitable."),
                 QStringLiteral("- Keep it clear and human, not overly formal."),
                 QStringLiteral("- Avoid stiff phrases like \"Please confirm next steps\" unless truly needed.")};
        break;
    case MessageTone::assertive:
        lines = {QStringLiteral("Tone: Assertive"), QStringLiteral("- Lead with the main point immediately."),
                 QStringLiteral("- Use direct active verbs."), QStringLiteral("- Avoid hedging words (\"maybe\", \"perhaps\", \"I think\")."),
                 QStringLiteral("- State expectations and deadlines clearly.")};
        break;
    case MessageTone::empathetic:
        lines = {QStringLiteral("Tone: Empathetic"), QStringLiteral("- Acknowledge feelings or situation first."),
                 QStringLiteral("- Use supportive, understanding wording."), QStringLiteral("- Offer practical help gently without sounding cold.")};
        break;
    case MessageTone::persuasive:
        lines = {QStringLiteral("Tone: Persuasive"), QStringLiteral("- Emphasize value and concrete benefits."),
                 QStringLiteral("- Keep arguments credible, specific, and concise."),
                 QStringLiteral("- End with a compelling but respectful call to action.")};
        break;
    case MessageTone::apologetic:
        lines = {QStringLiteral("Tone: Apologetic"), QStringLiteral("- Start with a sincere apology."),
                 QStringLiteral("- Take clear responsibility without excuses."), QStringLiteral("- Acknowledge what went wrong specifically."),
                 QStringLiteral("- Offer a concrete remedy and clear next step.")};
        break;
    case MessageTone::casual:
        lines = {QStringLiteral("Tone: Casual"), QStringLiteral("- Relaxed and natural language."), QStringLiteral("- Keep friendly and easy to read."),
                 QStringLiteral("- Prefer warm phrasing over corporate phrases."), QStringLiteral("- Avoid formal corporate phrasing.")};
        break;
    case MessageTone::diplomatic:
        lines = {QStringLiteral("Tone: Diplomatic"), QStringLiteral("- Be tactful, balanced, and non-confrontational."),
                 QStringLiteral("- Avoid blame language; acknowledge multiple perspectives."),
                 QStringLiteral("- Emphasize shared goals and collaboration.")};
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

QString capitalised(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

}  // namespace

QString MessageComposeFailure::userFacingMessage() const
{
    switch (kind) {
    case Kind::generationError: {
        const QString trimmed = TextTools::trimmed(detail);
        if (trimmed.isEmpty())
            return QStringLiteral("Draft generation failed (runtime error).");
        return QStringLiteral("Draft generation failed: ") + trimmed.left(120);
    }
    case Kind::emptyInput:
        return QStringLiteral("I couldn't draft this yet because no usable message body was detected.");
    case Kind::invalidModelOutput:
        return QStringLiteral("Draft failed quality gate (missing required structure/content). Please retry.");
    }
    return {};
}

QString MessageComposeFailure::debugLabel() const
{
    switch (kind) {
    case Kind::generationError: return QStringLiteral("generation_error:") + detail;
    case Kind::emptyInput: return QStringLiteral("empty_input");
    case Kind::invalidModelOutput: return QStringLiteral("invalid_model_output");
    }
    return {};
}

MessageComposer::MessageComposer(Services services) : services_(std::move(services)) {}

MessageOutputContext MessageComposer::outputContext(const QString& rawText)
{
    const QString lowered = rawText.toLower();
    for (const char* word : {"email", "e-mail", "mail", "correo", "courriel"}) {
        if (lowered.contains(QLatin1String(word)))
            return MessageOutputContext::email;
    }
    return MessageOutputContext::message;
}

MessageTone MessageComposer::tone(const QString& rawText)
{
    const QString lowered = rawText.toLower();
    for (const ToneRow& row : toneTable()) {
        for (const QString& keyword : row.keywords) {
            if (lowered.contains(keyword))
                return row.tone;
        }
    }
    return MessageTone::automatic;
}

double MessageComposer::temperature(MessageTone tone)
{
    switch (tone) {
    case MessageTone::professional:
    case MessageTone::assertive:
    case MessageTone::diplomatic: return 0.2;
    case MessageTone::friendly:
    case MessageTone::empathetic:
    case MessageTone::casual: return 0.35;
    case MessageTone::persuasive:
    case MessageTone::apologetic: return 0.3;
    case MessageTone::automatic: break;
    }
    return 0.25;
}

QString MessageComposer::language(const QString& rawText, const QString& languageHint)
{
    if (languageHint.toLower().startsWith(QLatin1String("de")))
        return QStringLiteral("de");
    for (const QChar c : {QChar(0x00DF), QChar(0x00E4), QChar(0x00F6), QChar(0x00FC)}) {
        if (rawText.contains(c))
            return QStringLiteral("de");
    }
    const QString lowered = rawText.toLower();
    for (const QString& word : {QStringLiteral("schreib"), QStringLiteral("vermieter"), QStringLiteral("kündigung"), QStringLiteral("kuendigung"),
                                QStringLiteral("ausziehen"), QStringLiteral("mit freundlichen grüßen"), QStringLiteral("mit freundlichen gruessen")}) {
        if (lowered.contains(word))
            return QStringLiteral("de");
    }
    return QStringLiteral("en");
}

std::optional<QString> MessageComposer::resolvedSenderDisplayName(const SenderSources& sources)
{
    if (sources.userMetadata) {
        for (const char* key : {"full_name", "display_name", "name"}) {
            const QJsonValue value = sources.userMetadata->value(QLatin1String(key));
            if (value.isString() && !TextTools::trimmed(value.toString()).isEmpty())
                return TextTools::trimmed(value.toString());
        }
    }
    if (sources.userEmail) {
        QString local;
        for (const QString& piece : TextTools::trimmed(*sources.userEmail).split(QLatin1Char('@'))) {
            if (!piece.isEmpty()) {
                local = piece;
                break;
            }
        }
        local.replace(QLatin1Char('.'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
        QStringList words = TextTools::words(TextTools::trimmed(local)).mid(0, 2);
        for (QString& word : words)
            word = capitalised(word);
        if (!words.isEmpty())
            return words.join(QLatin1Char(' '));
    }
    const QString system = TextTools::trimmed(sources.systemFullName);
    if (!system.isEmpty())
        return system;
    return std::nullopt;
}

QString MessageComposer::systemPrompt()
{
    return QStringList{
        QStringLiteral("You are an expert communication assistant."),
        QStringLiteral("Rewrite rough user drafts into polished final messages and emails."),
        QStringLiteral("Rules:"),
        QStringLiteral("- Output only the final message text."),
        QStringLiteral("- Preserve core intent, names, dates, and commitments."),
        QStringLiteral("- Do not invent facts."),
        QStringLiteral("- For email output, include a subject line at the top (`Subject:` in English, `Betreff:` in German)."),
        QStringLiteral("- For email output, include greeting, clear body, explicit next-step request when relevant, and a closing."),
        QStringLiteral("- For email output, write substantial content (not a one-liner): at least 3 complete body sentences unless the user "
                       "explicitly asks for short."),
        QStringLiteral("- If you cannot produce a valid send-ready message, output exactly `[[COMPOSE_FAILED]]`."),
        QStringLiteral("- Never include explanations, reasoning, analysis, or system/meta text."),
        QStringLiteral("- Never echo command wording such as \"write an email/message\"."),
        QStringLiteral("- Never introduce yourself or add assistant small-talk."),
        QStringLiteral("- Keep the output send-ready for real communication."),
    }
        .join(QLatin1Char('\n'));
}

QString MessageComposer::userPrompt(MessageOutputContext context, const QString& language, MessageTone tone,
                                    const std::optional<QString>& recipient, const std::optional<QString>& sender, const QString& body)
{
    const bool email = context == MessageOutputContext::email;
    const QString k = email ? QStringLiteral("email") : QStringLiteral("message");
    const bool german = language == QLatin1String("de");
    QString structure = QStringLiteral("Message structure requirements: keep it concise and natural.");
    if (email)
        structure = QStringList{
            QStringLiteral("Email structure requirements:"),
            german ? QStringLiteral("- Start with `Betreff:` line.") : QStringLiteral("- Start with `Subject:` line."),
            QStringLiteral("- Use 2-4 meaningful body paragraphs."),
            QStringLiteral("- Include a concrete context sentence plus a clear ask/next-step sentence."),
            QStringLiteral("- Ensure body depth with at least 3 complete sentences unless input explicitly asks for \"short/kurz/brief\"."),
            QStringLiteral("- Keep tone human and natural; avoid robotic one-liners."),
            QStringLiteral("- If logistics/timing are mentioned, keep concrete details and add placeholders only for missing required details."),
            QStringLiteral("- If recipient name is missing, use [Name] in greeting."),
        }
                        .join(QLatin1Char('\n'));
    return QStringLiteral("Rewrite the following rough input into a polished ") + k + QStringLiteral(".\n\n")
           + (email ? QStringLiteral("Output context: email.") : QStringLiteral("Output context: short direct message.")) + QLatin1Char('\n')
           + structure + QLatin1Char('\n') + (german ? QStringLiteral("Write in German.") : QStringLiteral("Write in English.")) + QLatin1Char('\n')
           + toneBlock(tone) + QLatin1Char('\n')
           + (recipient ? QStringLiteral("Recipient: ") + *recipient : QStringLiteral("Recipient: (not specified)")) + QLatin1Char('\n')
           + (sender ? QStringLiteral("Sender sign-off name: ") + *sender : QStringLiteral("Sender sign-off name: keep it generic"))
           + QStringLiteral("\n\nRAW INPUT:\n") + body + QStringLiteral("\n\nOutput ONLY the rewritten ") + k + QStringLiteral(". Nothing else.");
}

std::optional<QString> MessageComposer::passQualityGate(const QString& cleanOutput, MessageOutputContext context)
{
    const QString text = MessageTextChecks::stripCommandLeadFromFinalOutput(LLMUserFacingOutputSanitizer::sanitize(cleanOutput));
    if (text.isEmpty())
        return std::nullopt;
    const QString lowered = text.toLower();
    for (const char* marker : {"write a complete ready-to-send message", "requirements:", "output only the final message text", "recipient:",
                               "message body notes:", "thinking process:", "thought process:", "chain of thought:", "[[compose_failed]]",
                               "i'm a friendly ai assistant", "i am a friendly ai assistant", "ich bin eine freundliche ki-assistent",
                               "wie kann ich dir heute helfen", "how can i help you today"}) {
        if (lowered.contains(QLatin1String(marker)))
            return std::nullopt;
    }
    if (LLMUserFacingOutputSanitizer::containsLeak(text))
        return std::nullopt;
    if (MessageTextChecks::looksTruncatedOutput(text, context) || !MessageTextChecks::looksLikeMessageOutput(text, context))
        return std::nullopt;
    return text;
}

QCoro::Task<MessageComposeResult> MessageComposer::compose(MessageComposeRequest request, CancellationToken token,
                                                         std::optional<TextAuthor>* writtenBy) const
{
    std::optional<QString> recipient;
    if (request.recipient && !TextTools::trimmed(*request.recipient).isEmpty())
        recipient = TextTools::trimmed(*request.recipient);
    const QString source = request.body && !request.body->isEmpty() ? *request.body
                                                                      : MessageTemplates::extractAndCleanBody(request.rawText, request.recipient);
    const QString body = MessageTextChecks::normalizeBodyText(TextTools::trimmed(source), request.rawText, recipient);
    const MessageOutputContext context = outputContext(request.rawText);
    const std::optional<QString> sender =
        services_.senderSources ? resolvedSenderDisplayName(services_.senderSources()) : std::nullopt;
    if (body.isEmpty())
        co_return MessageComposeResult(failure(MessageComposeFailure{MessageComposeFailure::Kind::emptyInput, {}}));
    const MessageTone chosen = tone(request.rawText);
    const QString lang = language(request.rawText, request.languageHint);

    TextCommandRunner::PromptJob job;
    job.kind = TextCommandKind::emailDraft;
    job.executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
    job.deliveryTarget = DeliveryTarget::assistantChat;
    job.systemPrompt = systemPrompt();
    job.userPrompt = userPrompt(context, lang, chosen, recipient, sender, body);
    job.localInputText = job.userPrompt;
    job.localTask = LLMTaskType::rewrite;
    job.temperature = temperature(chosen);
    job.maxTokens = 1400;
    job.allowWarmLocalFirst = false;
    job.onDeviceOnly = request.onDeviceOnly;
    const auto validator = [](const QString& text) {
        return TextCommandRunner::isValidUserFacingOutput(text, TextCommandKind::emailDraft, false, std::nullopt,
                                                          TextCommandSanitizationMode::userFacing);
    };
    TextCommandRunner& runner = services_.runner ? *services_.runner : TextCommandRunner::shared();
    const TextCommandOutcome outcome = co_await runner.runPrompt(std::move(job), validator, std::move(token));
    // The model answered, but not with a usable draft: that is the quality gate's case, not a
    // failed call, and the deterministic draft takes its place.
    const bool answerRejected = !outcome.ok() && outcome.error().domain == TextCommandRunner::kErrorDomain && outcome.error().code == -33;
    if (!outcome.ok() && !answerRejected) {
        LogLine(QStringLiteral("[MessageComposer]"), QStringLiteral("⚠️")).text(QStringLiteral("Generation failed: ") + outcome.error().description);
        co_return MessageComposeResult(failure(MessageComposeFailure{MessageComposeFailure::Kind::generationError, outcome.error().description}));
    }
    if (const std::optional<QString> gated = answerRejected ? std::nullopt : passQualityGate(outcome.value().cleanOutput, context)) {
        if (writtenBy)
            *writtenBy = TextAuthor::byModel(outcome.value().writtenBy);
        co_return MessageComposeResult(MessageTextChecks::appendSenderSignoffIfNeeded(*gated, context, sender));
    }
    if (writtenBy)
        *writtenBy = TextAuthor::bySource(DictationProcessingTrace::kWrittenByRules);
    co_return MessageComposeResult(MessageTemplates::deterministicFallbackMessage(recipient, body, sender));
}

}  // namespace ploxen
