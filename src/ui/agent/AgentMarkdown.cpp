#include "ui/agent/AgentMarkdown.h"

#include "platform/ControlCharacters.h"

#include <md4c.h>

#include <QRegularExpression>

namespace ploxen::AgentMarkdown {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isSpaceTabOrBreak(QChar c)
{
    return isSpaceOrTab(c) || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
           c == QChar(0x2028) || c == QChar(0x2029);
}

template <typename Pred>
QString trimmedBy(const QString& s, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && pred(s.at(begin)))
        ++begin;
    while (end > begin && pred(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString trimmed(const QString& s)
{
    return trimmedBy(s, isSpaceOrTab);
}

QString fullyTrimmed(const QString& s)
{
    return trimmedBy(s, isSpaceTabOrBreak);
}

// \d and \s as Unicode classes: digits of any script start a numbered line.
const QRegularExpression& numberedLine()
{
    static const QRegularExpression re(QStringLiteral("^\\d+[\\.\\)]\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& numberedMarker()
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\d+[\\.\\)]\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& bulletMarker()
{
    static const QRegularExpression re(QStringLiteral("^\\s*[-\u2022*]\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool isNumbered(const QString& trimmedLine)
{
    return numberedLine().match(trimmedLine).hasMatch();
}

bool isBullet(const QString& trimmedLine)
{
    return trimmedLine.startsWith(QLatin1String("- ")) || trimmedLine.startsWith(QStringLiteral("\u2022 ")) ||
           trimmedLine.startsWith(QLatin1String("* "));
}

}  // namespace

QList<Block> parseBlocks(const QString& answer)
{
    // Controls (an escape, a NUL) and bidirectional overrides act instead of showing: an answer
    // naming "a\u202Etxt.exe" would show it reversed. They go before anything is parsed.
    const QString text = withoutControlCharacters(answer);
    QList<Block> blocks;
    const QStringList lines = text.split(u'\n');
    QString paragraph;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            blocks.append(Block{Block::Kind::text, fullyTrimmed(paragraph), {}, {}, 0});
        paragraph.clear();
    };
    const auto heading = [&](const QString& line, int level) {
        flush();
        blocks.append(Block{Block::Kind::heading, line.mid(level + 1), {}, {}, level});
    };

    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("```"))) {
            flush();
            const QString language = trimmed(line.mid(3));
            QStringList code;
            ++i;
            while (i < lines.size() && !lines.at(i).startsWith(QLatin1String("```")))
                code.append(lines.at(i++));
            blocks.append(Block{Block::Kind::codeBlock, code.join(u'\n'), {}, language, 0});
            ++i;  // past the closing fence, or past the end
            continue;
        }
        if (line.startsWith(QLatin1String("### "))) {
            heading(line, 3);
            ++i;
            continue;
        }
        if (line.startsWith(QLatin1String("## "))) {
            heading(line, 2);
            ++i;
            continue;
        }
        if (line.startsWith(QLatin1String("# "))) {
            heading(line, 1);
            ++i;
            continue;
        }
        const QString first = trimmed(line);
        if (isNumbered(first) || isBullet(first)) {
            flush();
            const bool ordered = isNumbered(first);
            QStringList items;
            while (i < lines.size()) {
                const QString t = trimmed(lines.at(i));
                const bool numbered = isNumbered(t);
                if (!numbered && !isBullet(t))
                    break;
                if (numbered != ordered)
                    break;
                QString item = lines.at(i);
                item.remove(ordered ? numberedMarker() : bulletMarker());
                item = fullyTrimmed(item);
                if (!item.isEmpty())
                    items.append(item);
                ++i;
            }
            if (!items.isEmpty())
                blocks.append(Block{ordered ? Block::Kind::orderedList : Block::Kind::bulletList, {}, items, {}, 0});
            continue;
        }
        if (!paragraph.isEmpty())
            paragraph.append(u'\n');
        paragraph.append(line);
        ++i;
    }
    if (!fullyTrimmed(paragraph).isEmpty())
        blocks.append(Block{Block::Kind::text, fullyTrimmed(paragraph), {}, {}, 0});
    return blocks;
}

bool isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

namespace {

QString decodeEntity(const QString& entity)
{
    // md4c hands over "&name;", "&#123;" or "&#x1F600;"; an unknown name stays as written.
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},      {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},       {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},     {QStringLiteral("nbsp"), QStringLiteral("\u00a0")},
        {QStringLiteral("copy"), QStringLiteral("\u00a9")}, {QStringLiteral("reg"), QStringLiteral("\u00ae")},
        {QStringLiteral("trade"), QStringLiteral("\u2122")}, {QStringLiteral("hellip"), QStringLiteral("\u2026")},
        {QStringLiteral("mdash"), QStringLiteral("\u2014")}, {QStringLiteral("ndash"), QStringLiteral("\u2013")},
        {QStringLiteral("lsquo"), QStringLiteral("\u2018")}, {QStringLiteral("rsquo"), QStringLiteral("\u2019")},
        {QStringLiteral("ldquo"), QStringLiteral("\u201c")}, {QStringLiteral("rdquo"), QStringLiteral("\u201d")},
        {QStringLiteral("euro"), QStringLiteral("\u20ac")},
    };
    if (entity.size() < 3 || !entity.startsWith(u'&') || !entity.endsWith(u';'))
        return entity;
    const QString name = entity.mid(1, entity.size() - 2);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        if (!ok)
            return entity;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(QChar::ReplacementCharacter));
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name, entity);
}

QString attributeText(const MD_ATTRIBUTE& attribute)
{
    QString out;
    for (int k = 0; attribute.substr_offsets[k] < attribute.size; ++k) {
        const MD_OFFSET from = attribute.substr_offsets[k];
        const MD_OFFSET to = attribute.substr_offsets[k + 1];
        const QString chunk = QString::fromUtf8(attribute.text + from, qsizetype(to - from));
        if (attribute.substr_types[k] == MD_TEXT_ENTITY)
            out += decodeEntity(chunk);
        else if (attribute.substr_types[k] == MD_TEXT_NULLCHAR)
            out += QChar(QChar::ReplacementCharacter);
        else
            out += chunk;
    }
    return out;
}

struct SpanWriter {
    QString html;
    QString plain;
    int imageDepth = 0;
    // Per open link: whether its anchor was written.
    QList<bool> links;

    void text(const QString& t)
    {
        html += t.toHtmlEscaped();
        plain += t;
    }
};

const char* tagOf(MD_SPANTYPE type)
{
    switch (type) {
    case MD_SPAN_EM:
        return "i";
    case MD_SPAN_STRONG:
        return "b";
    case MD_SPAN_DEL:
        return "s";
    case MD_SPAN_CODE:
        return "code";
    default:
        return nullptr;
    }
}

int enterSpan(MD_SPANTYPE type, void* detail, void* userdata)
{
    auto* w = static_cast<SpanWriter*>(userdata);
    if (type == MD_SPAN_IMG) {
        ++w->imageDepth;
        return 0;
    }
    if (w->imageDepth > 0)
        return 0;
    if (type == MD_SPAN_A) {
        const QUrl url(attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href));
        const bool anchor = isOpenableLink(url);
        w->links.append(anchor);
        if (anchor)
            w->html += QStringLiteral("<a href=\"%1\">").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped());
        return 0;
    }
    if (const char* tag = tagOf(type))
        w->html += QStringLiteral("<%1>").arg(QLatin1String(tag));
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata)
{
    auto* w = static_cast<SpanWriter*>(userdata);
    if (type == MD_SPAN_IMG) {
        --w->imageDepth;
        return 0;
    }
    if (w->imageDepth > 0)
        return 0;
    if (type == MD_SPAN_A) {
        if (!w->links.isEmpty() && w->links.takeLast())
            w->html += QStringLiteral("</a>");
        return 0;
    }
    if (const char* tag = tagOf(type))
        w->html += QStringLiteral("</%1>").arg(QLatin1String(tag));
    return 0;
}

int onText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata)
{
    auto* w = static_cast<SpanWriter*>(userdata);
    const QString t = QString::fromUtf8(text, qsizetype(size));
    switch (type) {
    case MD_TEXT_NULLCHAR:
        w->text(QString(QChar(QChar::ReplacementCharacter)));
        break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        w->text(QStringLiteral("\n"));
        break;
    case MD_TEXT_ENTITY:
        w->text(decodeEntity(t));
        break;
    default:
        w->text(t);
        break;
    }
    return 0;
}

int onBlock(MD_BLOCKTYPE, void*, void*)
{
    return 0;
}

// Where a line (without leading whitespace) would open a block, the position to put a backslash
// before, so the line stays a paragraph shown as written; -1 when it opens none.
qsizetype blockMarkerEscape(const QString& line)
{
    static const QRegularExpression atx(QStringLiteral("^#{1,6}(?:[ \\t]|$)"));
    static const QRegularExpression bullet(QStringLiteral("^[-+*](?:[ \\t]|$)"));
    static const QRegularExpression rule(QStringLiteral("^([-*_])(?:[ \\t]*\\1){2,}[ \\t]*$"));
    static const QRegularExpression ordered(QStringLiteral("^[0-9]{1,9}([.)])(?:[ \\t]|$)"));
    static const QRegularExpression fence(QStringLiteral("^(?:```|~~~)"));
    if (line.startsWith(u'>') || atx.match(line).hasMatch() || bullet.match(line).hasMatch() ||
        rule.match(line).hasMatch() || fence.match(line).hasMatch())
        return 0;
    if (const QRegularExpressionMatch m = ordered.match(line); m.hasMatch())
        return m.capturedStart(1);
    return -1;
}

// One line's rich text, or nothing when md4c fails.
std::optional<QString> lineRichText(const QString& line, InlineSyntax syntax)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin).isSpace())
        ++begin;
    while (end > begin && line.at(end - 1).isSpace())
        --end;
    const QString lead = line.left(begin);
    const QString trail = line.mid(end);
    const QString core = line.mid(begin, end - begin);
    if (core.isEmpty())
        return line.toHtmlEscaped();

    QString source = core;
    if (syntax == InlineSyntax::spansOnly) {
        if (const qsizetype at = blockMarkerEscape(core); at >= 0)
            source.insert(at, u'\\');
    }
    const QByteArray utf8 = source.toUtf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_NOINDENTEDCODEBLOCKS;
    parser.enter_block = onBlock;
    parser.leave_block = onBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = onText;
    SpanWriter writer;
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &writer) != 0)
        return std::nullopt;
    // A line that only opens a block (a rule, an empty item, a fence, a link definition) would show
    // nothing: it shows as written instead.
    if (writer.plain.trimmed().isEmpty())
        return line.toHtmlEscaped();
    return lead.toHtmlEscaped() + writer.html + trail.toHtmlEscaped();
}

}  // namespace

std::optional<QString> inlineRichText(const QString& text, InlineSyntax syntax)
{
    QStringList out;
    for (const QString& line : fullyTrimmed(withoutControlCharacters(text)).split(u'\n')) {
        const std::optional<QString> rich = lineRichText(line, syntax);
        if (!rich)
            return std::nullopt;
        out.append(*rich);
    }
    return out.join(u'\n');
}

QString richTextDocument(const QString& body)
{
    return QStringLiteral("<div style=\"white-space:pre-wrap\">%1</div>").arg(body);
}

}  // namespace ploxen::AgentMarkdown
