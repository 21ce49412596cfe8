/*
 * Cleans and cuts text, turns citations into JSON and back, and picks the transcript sentence that
 * shares the most words with a summary point. For a search, the transcript is collapsed to single
 * blanks, split into numbered sentences, shortened and reduced to token sets; the winner then goes
 * through `make`. Nothing is kept between calls but the constant stop word set. A citation's
 * number means a position in the `sentences` result, so changing how that function splits or drops
 * pieces shifts what stored citations point at.
 */
#include "records/MeetingTranscriptCitation.h"

#include "records/JsonCoding.h"
#include "platform/ControlCharacters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace ploxen {

namespace MeetingText {

QString trimmed(const QString& text)
{
    // A model's text may carry characters that act instead of showing (a NUL, an escape); no
    // meeting document keeps them, and no XML part could hold them.
    return withoutControlCharacters(text).trimmed();
}

QString leadingGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return QString();
    // `size()` counts UTF-16 units and a grapheme takes at least one, so a text this short has
    // nothing to cut and needs no boundary search.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    // The finder starts at 0, so its first step lands on the end of the first grapheme. Cutting
    // only at such ends keeps surrogate pairs and combining marks whole.
    while (finder.toNextBoundary() != -1) {
        if (++taken == count)
            return text.left(finder.position());
    }
    return text;
}

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString collapsedWhitespace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        // A blank is written only once a visible character follows it, so runs shrink to one and
        // both ends come out bare: "  a  b " gives "a b".
        if (inSpace && !out.isEmpty())
            out.append(QLatin1Char(' '));
        inSpace = false;
        out.append(c);
    }
    return out;
}

}  // namespace MeetingText

MeetingTranscriptCitation MeetingTranscriptCitation::make(qint64 sentenceIndex, const QString& quote)
{
    // Trimming comes before cutting, so blanks at the front don't use up the 180 graphemes.
    return {std::max<qint64>(sentenceIndex, 0), MeetingText::leadingGraphemes(MeetingText::trimmed(quote), 180)};
}

QJsonObject MeetingTranscriptCitation::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("sentenceIndex"), sentenceIndex);
    object.insert(QStringLiteral("quote"), quote);
    return object;
}

std::optional<MeetingTranscriptCitation> MeetingTranscriptCitation::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    MeetingTranscriptCitation citation;
    citation.sentenceIndex = reader.requiredInt(QStringLiteral("sentenceIndex"));
    citation.quote = reader.requiredString(QStringLiteral("quote"));
    if (!reader.ok())
        return std::nullopt;
    return citation;
}

namespace MeetingTranscriptCitationResolver {

namespace {

const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("for"), QStringLiteral("that"), QStringLiteral("this"),
        QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("they"), QStringLiteral("have"), QStringLiteral("will"),
        QStringLiteral("are"), QStringLiteral("was"), QStringLiteral("were"), QStringLiteral("you"), QStringLiteral("your"),
        QStringLiteral("our"), QStringLiteral("but"), QStringLiteral("not"),
        QStringLiteral("der"), QStringLiteral("die"), QStringLiteral("das"), QStringLiteral("und"), QStringLiteral("ist"),
        QStringLiteral("mit"), QStringLiteral("für"), QStringLiteral("ein"), QStringLiteral("eine"), QStringLiteral("wir"),
        QStringLiteral("ich"), QStringLiteral("nicht"), QStringLiteral("den"), QStringLiteral("dem"), QStringLiteral("auf"),
        QStringLiteral("zu")};
    return words;
}

}  // namespace

QStringList sentences(const QString& transcript)
{
    const QString text = MeetingText::collapsedWhitespace(transcript);
    QStringList out;
    QString piece;
    // Empty pieces are dropped before they get a number: "Wait... what?" yields "Wait" and "what"
    // as 0 and 1, although four marks were met.
    const auto flush = [&] {
        const QString sentence = MeetingText::trimmed(piece);
        if (!sentence.isEmpty())
            out.append(sentence);
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
            flush();
        else
            piece.append(c);
    }
    // Text after the last end mark still counts as a sentence.
    flush();
    return out;
}

QList<SentenceCandidate> sentenceCandidates(const QString& transcript)
{
    QList<SentenceCandidate> out;
    const QStringList all = sentences(transcript);
    for (qsizetype i = 0; i < all.size(); ++i)
        out.append({i, MeetingText::leadingGraphemes(all[i], 220)});
    return out;
}

QSet<QString> meaningfulTokens(const QString& text)
{
    QSet<QString> tokens;
    const QString lower = text.toLower();
    QString token;
    qsizetype length = 0;  // code points
    // Length is checked before the stop words, and the set keeps a repeated word once. "Die Kosten
    // für Q3" leaves just "kosten": two words are stop words and "q3" is too short.
    const auto flush = [&] {
        if (length >= 3 && !stopWords().contains(token))
            tokens.insert(token);
        token.clear();
        length = 0;
    };
    const QList<uint> codePoints = lower.toUcs4();
    for (const uint codePoint : codePoints) {
        if (QChar::isLetterOrNumber(char32_t(codePoint))) {
            token.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1));
            ++length;
        } else {
            flush();
        }
    }
    flush();
    return tokens;
}

std::optional<MeetingTranscriptCitation> bestCitation(const QString& pointText, const QString& transcript)
{
    const QSet<QString> pointTokens = meaningfulTokens(pointText);
    // A sentence needs two shared tokens to qualify, so a point with fewer can't match and the
    // transcript isn't split at all.
    if (pointTokens.size() < 2)
        return std::nullopt;
    std::optional<SentenceCandidate> best;
    qsizetype bestScore = 0;
    // For the point "Ship the beta on Friday" the tokens are ship, beta and friday. "The beta
    // ships Friday" scores 2, since "ships" is a different token; a later "Ship beta Friday"
    // scores 3 and replaces it.
    for (const SentenceCandidate& candidate : sentenceCandidates(transcript)) {
        qsizetype score = 0;
        for (const QString& token : meaningfulTokens(candidate.sentence))
            score += pointTokens.contains(token) ? 1 : 0;
        // Candidates come in sentence order, so only a higher score displaces an earlier one.
        if (score >= 2 && score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return MeetingTranscriptCitation::make(best->index, best->sentence);
}

}  // namespace MeetingTranscriptCitationResolver

}  // namespace ploxen
