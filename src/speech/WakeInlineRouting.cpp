#include "speech/WakeInlineRouting.h"

#include "platform/Log.h"

#include <QRegularExpression>

namespace ploxen::WakeInlineRouting {

namespace {

const QString kWakeInlineTag = QStringLiteral("[Ploxen]");

bool wakeInlineAsks(const std::function<bool(const QString&)>& detector, const QString& text)
{
    return detector && detector(text);
}

}  // namespace

void wakeWordDetected(const Operations& ops, const QString& phrase, float confidence, const std::optional<QString>& trailingText)
{
    if (!ops.wakeWordEnabled())
        return;
    if (ops.isRecording()) {
        LogLine(kWakeInlineTag, QStringLiteral("🗣️")).text(QStringLiteral("Wake word ignored while already recording"));
        return;
    }
    if (ops.isProcessing()) {
        LogLine(kWakeInlineTag, QStringLiteral("🗣️")).text(QStringLiteral("Wake word ignored while processing"));
        return;
    }
    // What was said after the phrase is the user's speech: the log carries its length only.
    LogLine(kWakeInlineTag, QStringLiteral("🗣️"))
        .text(QStringLiteral("Wake word detected: '%1' (confidence: %2)").arg(phrase).arg(double(confidence)))
        .kv(QStringLiteral("trailingChars"), trailingText ? int(trailingText->trimmed().size()) : 0);
    if (trailingText && !trailingText->trimmed().isEmpty()) {
        processWakeInlineUtterance(ops, *trailingText);
        return;
    }
    ops.startWakeRecording();
}

void processWakeInlineUtterance(const Operations& ops, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        ops.startWakeRecording();
        return;
    }
    const bool command = shouldRouteWakeInlineAsAICommand(ops, trimmed);
    const PloxenTranscriptionResult result{trimmed, ops.settingsLanguage(), 0, true, QStringLiteral("wakeword-inline"),
                                           QStringLiteral("on-device"), std::nullopt, 0};
    ops.runInlineUtterance(result, command);
}

bool shouldRouteWakeInlineAsAICommand(const Operations& ops, const QString& words)
{
    // "could you remind me ..." is "remind me ...", as on the AI-command keys.
    const QString text = ops.commandText ? ops.commandText(words) : words;
    static const QRegularExpression other(QStringLiteral("[^a-z0-9äöüß\\s]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QString normalized = text.toLower().replace(other, QStringLiteral(" ")).replace(whitespace, QStringLiteral(" ")).trimmed();
    static const QStringList prefixes{
        QStringLiteral("command "), QStringLiteral("cmd "), QStringLiteral("ai "), QStringLiteral("research "), QStringLiteral("find "),
        QStringLiteral("timer "), QStringLiteral("start timer"), QStringLiteral("start work timer"), QStringLiteral("start worktracker"),
        QStringLiteral("start work tracker"), QStringLiteral("worktimer "), QStringLiteral("work timer "), QStringLiteral("work tracker "),
        QStringLiteral("set a timer"), QStringLiteral("pause timer"), QStringLiteral("resume timer"), QStringLiteral("stop timer"),
        QStringLiteral("remind me"), QStringLiteral("reminder "), QStringLiteral("set reminder"), QStringLiteral("erinnerung an"),
        QStringLiteral("translate "), QStringLiteral("rephrase ")};
    for (const QString& prefix : prefixes) {
        if (normalized.startsWith(prefix))
            return true;
    }
    if (wakeInlineAsks(ops.grammarDetects, text) || wakeInlineAsks(ops.countdownDetects, text))
        return true;
    if (ops.workTimerEnabled() && wakeInlineAsks(ops.timerDetects, text))
        return true;
    for (const auto* detector : {&ops.reminderDetects, &ops.calendarEventDetects, &ops.researchDetects, &ops.translateDetects,
                                 &ops.rephraseDetects, &ops.messageDetects}) {
        if (wakeInlineAsks(*detector, text))
            return true;
    }
    // A to-do is read from the words as said, as the chat reads them: "... . Save that as a to-do"
    // points at the sentence its command text leaves out. So is a note's move to a drawer.
    return wakeInlineAsks(ops.toDoDetects, words) || wakeInlineAsks(ops.noteMoveDetects, words) || wakeInlineAsks(ops.isCodingIntent, text);
}

}  // namespace ploxen::WakeInlineRouting
