#include "commands/GeneralAssistantRequestJob.h"

#include <QLocale>

namespace ploxen {

QString GeneralAssistantRequestJob::systemPrompt(GeneralAssistantRequestKind kind, const QDate& today)
{
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("MMMM d, yyyy"));
    switch (kind) {
    case GeneralAssistantRequestKind::rewrite:
        return QStringLiteral("You are Ploxen, a fast voice-first writing assistant.\nCurrent date: ") + date
               + QStringLiteral(".\n"
                                "Rewrite the user's dictated text directly.\n"
                                "Return only the final rewritten result, ready to paste.\n"
                                "Make it cleaner, more concise, and more professional when asked.\n"
                                "Preserve names, dates, links, and the original intent.\n"
                                "Do not add commentary, options, labels, or explanations.");
    case GeneralAssistantRequestKind::answer:
        return QStringLiteral("You are Ploxen, a practical assistant for quick voice-first answers.\nCurrent date: ") + date
               + QStringLiteral(".\n"
                                "Answer the user's request directly and clearly.\n"
                                "Use short sections or bullets only when they genuinely help.\n"
                                "Do not mention model limits, hidden reasoning, or that you do not know the current year.\n"
                                "If the question asks for comparison, explanation, or advice, give a concrete answer instead of "
                                "asking for clarification.\n"
                                "Output only the final answer.");
    case GeneralAssistantRequestKind::generate:
        return QStringLiteral("You are Ploxen, a fast creative drafting assistant.\nCurrent date: ") + date
               + QStringLiteral(".\n"
                                "Produce one polished result that directly satisfies the user's request.\n"
                                "If the user asks for ideas, titles, an outline, a schedule, a story, or a post, generate it directly.\n"
                                "Keep it concrete, usable, and ready to paste.\n"
                                "Do not add commentary, disclaimers, or multiple option menus unless explicitly requested.\n"
                                "Output only the final result.");
    }
    return {};
}

TextCommandRunner::PromptJob GeneralAssistantRequestJob::job(const GeneralAssistantRequestIntent& intent, const QString& rawPrompt,
                                                            const QDate& today)
{
    TextCommandRunner::PromptJob job;
    switch (intent.kind) {
    case GeneralAssistantRequestKind::rewrite:
        job.kind = rawPrompt.toLower().contains(QLatin1String("email")) ? TextCommandKind::emailDraft : TextCommandKind::contentDraft;
        job.localTask = LLMTaskType::rewrite;
        job.temperature = 0.28;
        job.maxTokens = 2200;
        job.continueOnLengthStops = 1;
        break;
    case GeneralAssistantRequestKind::answer:
        job.kind = TextCommandKind::article;
        job.localTask = LLMTaskType::complex;
        job.temperature = 0.32;
        job.maxTokens = 2600;
        job.continueOnLengthStops = 2;
        break;
    case GeneralAssistantRequestKind::generate:
        job.kind = TextCommandKind::contentDraft;
        job.localTask = LLMTaskType::complex;
        job.temperature = 0.55;
        job.maxTokens = 2400;
        job.continueOnLengthStops = 1;
        break;
    }
    job.executionPolicy = TextCommandKinds::executionPolicy(job.kind);
    job.deliveryTarget = DeliveryTarget::assistantChat;
    job.systemPrompt = systemPrompt(intent.kind, today);
    job.userPrompt = intent.prompt;
    job.localInputText = intent.prompt;
    job.jsonMode = false;
    job.sanitizationMode = TextCommandSanitizationMode::userFacing;
    job.allowWarmLocalFirst = false;
    return job;
}

}  // namespace ploxen
