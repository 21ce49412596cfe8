/*
 * Splits a row into a category badge and its remaining text. `badgeText` decides whether the label
 * is a known one, and `mainText` relies on that decision, so both read a row the same way.
 */
#include "ui/assistant/AssistantBulletRowText.h"

#include <QStringList>

namespace ploxen::AssistantBulletRowText {

namespace {

// Split at the first ":" once, empty pieces dropped and not counted: leading colons are skipped.
QStringList pieces(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u':')
        ++start;
    const QString rest = text.mid(start);
    const qsizetype colon = rest.indexOf(u':');
    // Later colons stay in the second piece: ":note: milk: 2 l" gives "note" and " milk: 2 l". For
    // "note:" the second piece is empty and dropped, which leaves one piece and so no badge.
    QStringList out{colon < 0 ? rest : rest.left(colon)};
    if (colon >= 0)
        out << rest.mid(colon + 1);
    out.removeAll(QString());
    return out;
}

QString capitalized(const QString& word)
{
    QString out = word.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        if (start)
            c = c.toUpper();
        start = false;
    }
    return out;
}

}  // namespace

std::optional<QString> badgeText(const QString& text)
{
    const QStringList split = pieces(text);
    if (split.size() != 2)
        return std::nullopt;
    const QString label = split.first().trimmed();
    static const QStringList known = {QStringLiteral("note"), QStringLiteral("reminder"), QStringLiteral("task"),
                                      QStringLiteral("calendar"), QStringLiteral("research"), QStringLiteral("dictation")};
    if (label.isEmpty() || label.size() > 12 || !known.contains(label.toLower()))
        return std::nullopt;
    return capitalized(label);
}

QString mainText(const QString& text)
{
    const auto badge = badgeText(text);
    if (!badge)
        return text;
    // The second piece exists because a badge requires exactly two. It can be blank, as in "note:
    // ", and then the badge serves as the text.
    const QString rest = pieces(text).at(1).trimmed();
    return rest.isEmpty() ? *badge : rest;
}

}  // namespace ploxen::AssistantBulletRowText
