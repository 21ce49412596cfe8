#pragma once

// Short follow-ups to a question, as people type them in a chat: the last question asked again of
// something else ("and Finland?", "how about Austria"), in several shapes, each with the fillers,
// lead-ins and courtesies people add, with and without a question mark; and the chat's genuine
// small talk, which asks nothing. The assistant's classifier, reply ladder and desktop tests read
// the same table.

#include <QString>
#include <QStringList>

#include <functional>

namespace ploxen::EverydayFollowUpQuestions {

// The question they follow and the answer it had.
inline QString question()
{
    return QStringLiteral("What is the capital of Norway?");
}

inline QString answer()
{
    return QStringLiteral("The capital of Norway is Oslo.");
}

// The shapes of a follow-up, "%1" the thing it asks about.
inline QStringList shapes()
{
    return {
        QStringLiteral("and %1"),
        QStringLiteral("and for %1"),
        QStringLiteral("and what about %1"),
        QStringLiteral("what about %1"),
        QStringLiteral("how about %1"),
        QStringLiteral("and how about %1"),
        QStringLiteral("same question for %1"),
        QStringLiteral("the same for %1"),
        QStringLiteral("%1 too"),
        QStringLiteral("and %1 as well"),
        QStringLiteral("what's it for %1"),
        QStringLiteral("now do %1"),
        QStringLiteral("also %1"),
        QStringLiteral("could you tell me the same for %1"),
        QStringLiteral("can you tell me about %1 too"),
    };
}

inline QStringList things()
{
    return {QStringLiteral("Finland"), QStringLiteral("New Zealand")};
}

struct Padding {
    const char* name;
    std::function<QString(const QString& bare)> wrap;
};

inline Padding around(const char* name, const char* before, const char* after = "")
{
    return {name, [before, after](const QString& bare) { return QString::fromUtf8(before) + bare + QString::fromUtf8(after); }};
}

// How a follow-up is typed: bare, after a filler, joined on with "ok and", with a courtesy at the
// end, after a sentence of thanks or of surprise.
inline QList<Padding> paddings()
{
    return {
        around("bare", ""),
        around("um", "um, "),
        {"ok and", [](const QString& bare) {
             return bare.startsWith(QLatin1String("and ")) ? QStringLiteral("ok ") + bare : QStringLiteral("ok and ") + bare;
         }},
        around("please", "", ", please"),
        around("thanks first", "Thanks! "),
        around("surprised first", "Oh nice. "),
    };
}

// Every follow-up of the table: each shape of each thing, each padding, without and with a
// question mark.
inline QStringList all()
{
    QStringList out;
    for (const QString& shape : shapes()) {
        for (const QString& thing : things()) {
            for (const Padding& padding : paddings()) {
                for (const char* end : {"", "?"})
                    out.append(padding.wrap(shape.arg(thing)) + QString::fromUtf8(end));
            }
        }
    }
    return out;
}

// Small talk that asks nothing: thanks, agreement and laughter, with a filler before them and a
// mark or a smile after.
inline QStringList smallTalk()
{
    QStringList out;
    for (const char* bare : {"thanks", "cool", "ok got it", "haha nice", "thank you so much", "sounds good", "lol", "got it, thanks"}) {
        for (const char* before : {"", "oh ", "ok "}) {
            for (const char* after : {"", "!", " :)"})
                out.append(QString::fromUtf8(before) + QString::fromUtf8(bare) + QString::fromUtf8(after));
        }
    }
    return out;
}

}  // namespace ploxen::EverydayFollowUpQuestions
