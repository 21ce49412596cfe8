#include "records/ProModeRecommendedTools.h"

#include <QStringList>

namespace ploxen::ProModeRecommendedTools {

namespace {

const QString kAnthropic = QStringLiteral("anthropic");
const QString kOpenAI = QStringLiteral("openai");
const QString kGoogle = QStringLiteral("google");
const QString kGroq = QStringLiteral("groq");

bool startsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

bool isOpenAIModelName(const QString& lower)
{
    return startsWithAny(lower, {QStringLiteral("gpt-"), QStringLiteral("o1"), QStringLiteral("o3"), QStringLiteral("o4")});
}

bool isOpenModelName(const QString& lower)
{
    return lower.contains(QStringLiteral("gpt-oss")) || lower.contains(QStringLiteral("llama"))
        || lower.contains(QStringLiteral("mixtral"));
}

// Claude generations the provider no longer serves.
bool isRetiredClaudeModel(const QString& lower)
{
    return startsWithAny(lower, {QStringLiteral("claude-instant"), QStringLiteral("claude-1"), QStringLiteral("claude-2"),
                                 QStringLiteral("claude-3-")});
}

}  // namespace

QString defaultModel(const QString& normalizedProvider)
{
    if (normalizedProvider == kOpenAI)
        return QStringLiteral("gpt-5.4-mini");
    if (normalizedProvider == kGoogle)
        return QStringLiteral("gemini-2.0-flash");
    if (normalizedProvider == kGroq)
        return QStringLiteral("openai/gpt-oss-120b");
    return QStringLiteral("claude-sonnet-4-20250514");
}

QString normalizedProvider(const QString& provider)
{
    const QString p = provider.trimmed().toLower();
    if (p.isEmpty() || p == kAnthropic || p == QStringLiteral("claude"))
        return kAnthropic;
    if (p == kOpenAI || p == kGoogle || p == kGroq)
        return p;
    if (p.startsWith(QStringLiteral("claude-")))
        return kAnthropic;
    if (isOpenAIModelName(p))
        return kOpenAI;
    if (p.startsWith(QStringLiteral("gemini-")))
        return kGoogle;
    if (isOpenModelName(p))
        return kGroq;
    return kAnthropic;
}

QString normalizedModel(const QString& provider, const QString& currentModel)
{
    const QString p = normalizedProvider(provider);
    const QString model = currentModel.trimmed();
    const QString lower = model.toLower();
    const QString fallback = defaultModel(p);
    if (model.isEmpty())
        return fallback;
    bool suits = true;
    if (p == kAnthropic) {
        suits = !isOpenAIModelName(lower) && !lower.startsWith(QStringLiteral("gemini-")) && !isOpenModelName(lower)
            && !isRetiredClaudeModel(lower);
    } else if (p == kOpenAI) {
        suits = !lower.startsWith(QStringLiteral("claude-")) && !lower.startsWith(QStringLiteral("gemini-"))
            && !isOpenModelName(lower);
    } else if (p == kGoogle) {
        suits = lower.startsWith(QStringLiteral("gemini-"));
    } else if (p == kGroq) {
        suits = !startsWithAny(lower, {QStringLiteral("claude-"), QStringLiteral("gpt-5"), QStringLiteral("gpt-4"),
                                       QStringLiteral("gemini-")});
    }
    return suits ? model : fallback;
}

}  // namespace ploxen::ProModeRecommendedTools
