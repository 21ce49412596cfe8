#pragma once

// What the application does with a heard wake phrase: a bare phrase starts an unlocked dictation
// with the wake-phrase trigger; words said after it are already text and go on at once as a
// finished transcript, as a dictation or as an AI command, decided by command prefixes and the
// intent detectors. Those read the words as the AI-command keys read them, so that a command said
// after the phrase is the command the keys would take. The effects are operations the shell binds.

#include "speech/PloxenTranscriptionResult.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen::WakeInlineRouting {

struct Operations {
    std::function<bool()> wakeWordEnabled;
    std::function<bool()> isRecording;
    std::function<bool()> isProcessing;
    std::function<bool()> workTimerEnabled;
    std::function<QString()> settingsLanguage;
    // An unlocked dictation recording with the wake-phrase trigger, through the start gate.
    std::function<void()> startWakeRecording;
    // Opens a cycle for the utterance, marks the pipeline busy, shows processing and hands the
    // result to the completion router as a dictation or an AI command.
    std::function<void(const PloxenTranscriptionResult& result, bool isAICommand)> runInlineUtterance;
    // The words as the AI-command keys read them: the command without what is said around it.
    // The prefixes and every detector read this text. Absent: the words as said.
    std::function<QString(const QString&)> commandText;
    // The intent detectors, asked in this order; an absent one recognises nothing. First the
    // spoken-command grammar the keys try first ("create a note that says ...").
    std::function<bool(const QString&)> grammarDetects;
    std::function<bool(const QString&)> countdownDetects;
    std::function<bool(const QString&)> timerDetects;
    std::function<bool(const QString&)> reminderDetects;
    // An event for the calendar, which the keys hand to the chat's card.
    std::function<bool(const QString&)> calendarEventDetects;
    // A to-do, which the keys make as the chat makes it; it reads the words as said, not the
    // command text.
    std::function<bool(const QString&)> toDoDetects;
    // A note's move to one of the user's drawers, which the keys hand to the chat's card; it reads
    // the words as said.
    std::function<bool(const QString&)> noteMoveDetects;
    // A message to someone named, said as the request it is ("tell Anna that ...", "sag Tom
    // Bescheid, dass ..."), which the keys compose; a sentence that only tells of one is none.
    std::function<bool(const QString&)> messageDetects;
    std::function<bool(const QString&)> researchDetects;
    std::function<bool(const QString&)> translateDetects;
    std::function<bool(const QString&)> rephraseDetects;
    std::function<bool(const QString&)> isCodingIntent;
};

void wakeWordDetected(const Operations& operations, const QString& phrase, float confidence, const std::optional<QString>& trailingText);
void processWakeInlineUtterance(const Operations& operations, const QString& text);
bool shouldRouteWakeInlineAsAICommand(const Operations& operations, const QString& text);

}  // namespace ploxen::WakeInlineRouting
