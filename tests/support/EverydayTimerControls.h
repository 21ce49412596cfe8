#pragma once

// A running countdown or work timer paused, resumed, stopped or asked after, as people say and
// type it in English and in German: the timer named ("pause the work timer", "brich den Countdown
// ab") or not ("stop the timer", "halt den Timer an"), which is then the countdown while it
// runs or is paused and the work timer otherwise. The German forms of the time commands' own table
// (EverydayGermanTimeCommands::timerCommands) are among them. The road table and the desktop tests
// of the chat read the same list.

#include "commands/TimerCommandTable.h"
#include "support/CommandProduct.h"
#include "support/EverydayGermanTimeCommands.h"

#include <QList>
#include <QString>

namespace ploxen::EverydayTimerControls {

enum class Control { pause, resume, stop, status };
// The timer the words name; `either`: "the timer", whichever is going.
enum class Timer { either, countdown, workTimer };

struct TimerControl {
    QString words;
    bool german;
    Control control;
    Timer timer;
};

// The timers as the commands of the grammar's product name them: each bare (the noun first) and
// after its articles; the tasks a start of the work timer carries; a start said only of the work
// timer or "the timer", as its phrase takes them.
inline CommandProduct::Values grammarValues()
{
    using CommandGrammar::Language;
    const int countdown = int(TimerTarget::countdown);
    const int work = int(TimerTarget::workTimer);
    const int timer = int(TimerTarget::running);
    CommandProduct::Values values{{
        {countdown, Language::english, "countdown", "the countdown", "the countdown", "the countdown"},
        {work, Language::english, "work timer", "my work timer", "my work timer", "my work timer"},
        {timer, Language::english, "timer", "the timer", "the timer", "the timer"},
        {countdown, Language::german, "Countdown", "der Countdown", "den Countdown", "dem Countdown"},
        {work, Language::german, "Arbeitstimer", "mein Arbeitstimer", "meinen Arbeitstimer", "meinem Arbeitstimer"},
        {timer, Language::german, "Timer", "der Timer", "den Timer", "dem Timer"},
    }};
    values.carriedEnglish = {QStringLiteral("the budget review"), QStringLiteral("writing the Newsletter")};
    values.carriedGerman = {QStringLiteral("die Steuererklärung"), QStringLiteral("das Angebot an Familie Weber")};
    values.fits = [work, timer](const CommandGrammar::Phrase& phrase, const CommandProduct::Object& object) {
        if (!TimerCommandTable::starts(phrase.meaning))
            return true;
        return object.meaning == work || (object.meaning == timer && TimerCommandTable::targetOf(phrase.meaning) == TimerTarget::running);
    };
    return values;
}

// The task a start of the work timer runs for where none is said.
inline const QString kUntitledTask = QStringLiteral("Untitled Task");

struct WorkTimerStart {
    QString words;
    bool german;
    // The task as said; empty: none said (the timer runs for kUntitledTask).
    QString task;
};

// Every phrase of the timers' table that starts the work timer, in every shape it is said in,
// once (CommandProduct::covering).
inline QList<WorkTimerStart> grammarStarts()
{
    QList<WorkTimerStart> all;
    for (const CommandProduct::Said& said : CommandProduct::covering(TimerCommandTable::table(), grammarValues()))
        if (TimerCommandTable::starts(said.meaning))
            all.append({said.words, said.language == CommandGrammar::Language::german, said.carried});
    return all;
}

// Every phrase of the timers' table that controls a timer in every shape it is said in, once
// (CommandProduct::covering), as the control and timer it names.
inline QList<TimerControl> grammarControls()
{
    QList<TimerControl> all;
    for (const CommandProduct::Said& said : CommandProduct::covering(TimerCommandTable::table(), grammarValues())) {
        if (TimerCommandTable::starts(said.meaning))
            continue;
        const TimerTarget target = said.object ? TimerTarget(*said.object) : TimerCommandTable::targetOf(said.meaning);
        const Timer timer = target == TimerTarget::countdown   ? Timer::countdown
                            : target == TimerTarget::workTimer ? Timer::workTimer
                                                               : Timer::either;
        Control control = Control::status;
        switch (TimerCommandTable::controlOf(said.meaning)) {
        case TimerCommandTable::pause: control = Control::pause; break;
        case TimerCommandTable::resume: control = Control::resume; break;
        case TimerCommandTable::stop: control = Control::stop; break;
        case TimerCommandTable::status:
        case TimerCommandTable::start:
        case TimerCommandTable::startNamed: control = Control::status; break;
        }
        all.append({said.words, said.language == CommandGrammar::Language::german, control, timer});
    }
    return all;
}

inline QList<TimerControl> controls()
{
    using C = Control;
    using T = Timer;
    QList<TimerControl> all{
        {QStringLiteral("pause the timer"), false, C::pause, T::either},
        {QStringLiteral("hold the timer"), false, C::pause, T::either},
        {QStringLiteral("pause my countdown"), false, C::pause, T::countdown},
        {QStringLiteral("pause my work timer"), false, C::pause, T::workTimer},
        {QStringLiteral("resume the timer"), false, C::resume, T::either},
        {QStringLiteral("continue the countdown"), false, C::resume, T::countdown},
        {QStringLiteral("unpause the work timer"), false, C::resume, T::workTimer},
        {QStringLiteral("stop the timer"), false, C::stop, T::either},
        {QStringLiteral("cancel the countdown"), false, C::stop, T::countdown},
        {QStringLiteral("stop tracking time"), false, C::stop, T::workTimer},
        {QStringLiteral("how much time is left on the timer"), false, C::status, T::either},
        {QStringLiteral("how long is left on my countdown"), false, C::status, T::countdown},
        {QStringLiteral("how long have I been working"), false, C::status, T::workTimer},
        {QStringLiteral("halt den Timer an"), true, C::pause, T::either},
        {QStringLiteral("pausier den Countdown"), true, C::pause, T::countdown},
        {QStringLiteral("mach mit dem Timer weiter"), true, C::resume, T::either},
        {QStringLiteral("setz den Arbeitstimer fort"), true, C::resume, T::workTimer},
        {QStringLiteral("stopp den Countdown"), true, C::stop, T::countdown},
        {QStringLiteral("beende den Arbeitstimer"), true, C::stop, T::workTimer},
        {QStringLiteral("wie lange läuft der Timer noch"), true, C::status, T::either},
        {QStringLiteral("wie viel Zeit hat der Countdown noch"), true, C::status, T::countdown},
    };
    // The time commands' own German controls, their filler mark taken out.
    for (const EverydayGermanTimeCommands::TimerCommand& command : EverydayGermanTimeCommands::timerCommands()) {
        const QString reading = QString::fromUtf8(command.reading);
        if (!reading.startsWith(QLatin1String("timer: ")))
            continue;
        const QStringList parts = reading.mid(7).split(QLatin1Char(' '));
        const C control = parts.first() == QLatin1String("pause")    ? C::pause
                          : parts.first() == QLatin1String("resume") ? C::resume
                          : parts.first() == QLatin1String("stop")   ? C::stop
                                                                     : C::status;
        const T timer = reading.endsWith(QLatin1String(" countdown"))    ? T::countdown
                        : reading.endsWith(QLatin1String(" work timer")) ? T::workTimer
                                                                        : T::either;
        all.append({QString::fromUtf8(command.imperative).replace(QStringLiteral(" | "), QStringLiteral(" ")), true, control, timer});
    }
    return all;
}

}  // namespace ploxen::EverydayTimerControls
