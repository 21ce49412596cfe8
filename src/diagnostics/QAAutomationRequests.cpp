/*
 * Turns automation URLs into typed requests, or into nothing when a URL does not fit. A request
 * parser first matches the scheme, host and first path word, then refuses the URL if a query value
 * is overlong, and only then looks up its own values. Lookups ignore the case of names and trim
 * values, so the parsers work on normalised text. No state is kept between calls, and the token is
 * only extracted here, not compared.
 */
#include "diagnostics/QAAutomationRequests.h"

#include <QUrlQuery>

namespace ploxen {

namespace {

// Must stay lowercase, because firstQueryValue lowercases the name from the URL before looking it
// up here.
const QStringList kTargetNames = {QStringLiteral("targetbundleidentifier"), QStringLiteral("targetbundle")};

// Makes a value that is present but empty count as missing. Since firstQueryValue trims,
// "text=%20%20" arrives here empty and the request is refused.
std::optional<QString> nonEmpty(std::optional<QString> value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

// Decoded query items, in order; none for a URL whose query cannot be read.
QList<QPair<QString, QString>> queryItems(const QUrl& url)
{
    if (!url.isValid())
        return {};
    // Full decoding turns "%20" into a space, but QUrlQuery leaves "+" as a plus sign.
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

bool startsWith(const QUrl& url, const QString& word)
{
    if (!QAAutomationURL::isAutomationUrl(url))
        return false;
    const QStringList words = QAAutomationURL::pathWords(url);
    return !words.isEmpty() && words.first() == word;
}

}  // namespace

namespace QAAutomationURL {

QStringList pathWords(const QUrl& url)
{
    QStringList words;
    for (const QString& word : url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        words << word.toLower();
    return words;
}

// The order of the URL decides, not the order of the names. The first match also ends the search
// when it is empty or overlong: "text=&text=hi" gives an empty string, never "hi".
std::optional<QString> firstQueryValue(const QUrl& url, const QStringList& lowercasedNames)
{
    for (const auto& [name, value] : queryItems(url)) {
        if (!lowercasedNames.contains(name.toLower()))
            continue;
        // Measured after decoding but before trimming, so surrounding spaces count towards the
        // limit.
        if (value.size() > kMaximumQueryValueLength)
            return std::nullopt;
        return value.trimmed();
    }
    return std::nullopt;
}

std::optional<QString> presentedToken(const QUrl& url)
{
    return firstQueryValue(url, {QStringLiteral("token")});
}

// Looks at every item, including names no parser reads, so one overlong value refuses the whole
// request.
bool hasOverlongQueryValue(const QUrl& url)
{
    for (const auto& item : queryItems(url)) {
        if (item.second.size() > kMaximumQueryValueLength)
            return true;
    }
    return false;
}

bool isAutomationUrl(const QUrl& url)
{
    return url.isValid() && url.scheme().toLower() == QLatin1String("ploxen") && url.host().toLower() == QLatin1String("qa");
}

}  // namespace QAAutomationURL

QString toString(QAAutomationRecordingAction action)
{
    switch (action) {
    case QAAutomationRecordingAction::start:
        return QStringLiteral("start");
    case QAAutomationRecordingAction::stop:
        return QStringLiteral("stop");
    case QAAutomationRecordingAction::toggle:
        return QStringLiteral("toggle");
    }
    return {};
}

// Matches exact lowercase names; callers lowercase their input first. A new action must be added
// to this list as well as to toString.
std::optional<QAAutomationRecordingAction> qaAutomationRecordingActionFromString(const QString& raw)
{
    for (const auto action : {QAAutomationRecordingAction::start, QAAutomationRecordingAction::stop, QAAutomationRecordingAction::toggle}) {
        if (toString(action) == raw)
            return action;
    }
    return std::nullopt;
}

namespace QAAutomationRecordingActions {

std::optional<QAAutomationRecordingAction> parse(const QUrl& url)
{
    if (!startsWith(url, QStringLiteral("recording")) || QAAutomationURL::hasOverlongQueryValue(url))
        return std::nullopt;
    const QStringList words = QAAutomationURL::pathWords(url);
    // A known action in the path wins over the query. An unknown one falls through:
    // "recording/foo?action=stop" still gives stop.
    if (words.size() >= 2) {
        if (const auto action = qaAutomationRecordingActionFromString(words[1]))
            return action;
    }
    const auto value = QAAutomationURL::firstQueryValue(url, {QStringLiteral("action")});
    if (!value)
        return std::nullopt;
    return qaAutomationRecordingActionFromString(value->toLower());
}

std::optional<QString> targetBundleIdentifier(const QUrl& url)
{
    return nonEmpty(QAAutomationURL::firstQueryValue(url, kTargetNames));
}

}  // namespace QAAutomationRecordingActions

std::optional<QAAutomationCommandRequest> QAAutomationCommandRequest::parse(const QUrl& url)
{
    if (!startsWith(url, QStringLiteral("command")) || QAAutomationURL::hasOverlongQueryValue(url))
        return std::nullopt;
    const auto text = nonEmpty(QAAutomationURL::firstQueryValue(url, {QStringLiteral("text")}));
    if (!text)
        return std::nullopt;
    return QAAutomationCommandRequest{*text};
}

std::optional<QAAutomationDictationRequest> QAAutomationDictationRequest::parse(const QUrl& url)
{
    if (!startsWith(url, QStringLiteral("dictation")) || QAAutomationURL::hasOverlongQueryValue(url))
        return std::nullopt;
    const auto text = nonEmpty(QAAutomationURL::firstQueryValue(url, {QStringLiteral("text")}));
    const auto target = nonEmpty(QAAutomationURL::firstQueryValue(url, kTargetNames));
    if (!text || !target)
        return std::nullopt;
    return QAAutomationDictationRequest{*text, *target};
}

std::optional<QAAutomationAudioDictationRequest> QAAutomationAudioDictationRequest::parse(const QUrl& url)
{
    // Exactly one path word is accepted here, whereas the command and dictation parsers ignore
    // further words.
    if (!startsWith(url, QStringLiteral("audio-dictation")) || QAAutomationURL::pathWords(url).size() != 1
        || QAAutomationURL::hasOverlongQueryValue(url))
        return std::nullopt;
    const auto fixture = QAAutomationURL::firstQueryValue(url, {QStringLiteral("fixture")});
    const auto target = nonEmpty(QAAutomationURL::firstQueryValue(url, kTargetNames));
    // The fixture needs no nonEmpty, since isValidFixtureName refuses an empty name.
    if (!fixture || !isValidFixtureName(*fixture) || !target)
        return std::nullopt;
    return QAAutomationAudioDictationRequest{*fixture, *target};
}

bool QAAutomationAudioDictationRequest::isValidFixtureName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Separators are refused so that the name stays a single path component.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')))
        return false;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both no dot (-1) and nothing before it (0): ".wav" is refused, while "take.1.WAV" has
    // its last dot at 6 and passes.
    if (dot <= 0)
        return false;
    return name.mid(dot + 1).toLower() == QLatin1String("wav");
}

}  // namespace ploxen
