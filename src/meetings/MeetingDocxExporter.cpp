#include "meetings/MeetingDocxExporter.h"


#include "platform/ControlCharacters.h"
#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "text/MarkdownPlainText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace ploxen {

const QStringList MeetingDocxExporter::requiredEntries{
    QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),        QStringLiteral("docProps/app.xml"),
    QStringLiteral("docProps/core.xml"),   QStringLiteral("word/document.xml"),  QStringLiteral("word/styles.xml"),
    QStringLiteral("word/numbering.xml"),  QStringLiteral("word/_rels/document.xml.rels")};

namespace {

constexpr qsizetype kMaxFileNameBytes = 255;
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kRelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kOfficeRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// Control characters first: XML 1.0 has no way to hold them, escaped or not.
QString escaped(const QString& raw)
{
    QString text = withoutControlCharacters(raw);
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return text;
}

QString longDate(Date date)
{
    return localeDateText(date, LocaleDateStyle::longDateShortTime).value_or(date.toDateTime().toLocalTime().toString(Qt::ISODate));
}

QString duration(double seconds)
{
    const qint64 s = std::isfinite(seconds) && seconds > 0 && seconds < 9.2e18 ? static_cast<qint64>(seconds) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString plainParagraph(const QString& style, const QString& text)
{
    return QStringLiteral("    <w:p>\n      <w:pPr>\n        <w:pStyle w:val=\"%1\"/>\n      </w:pPr>\n      <w:r>\n"
                          "        <w:t xml:space=\"preserve\">%2</w:t>\n      </w:r>\n    </w:p>")
        .arg(style, escaped(text));
}

QString numberedParagraph(const QString& text, const QString& style, int level)
{
    return QStringLiteral("    <w:p>\n      <w:pPr>\n        <w:pStyle w:val=\"%1\"/>\n        <w:numPr>\n          <w:ilvl w:val=\"%2\"/>\n"
                          "          <w:numId w:val=\"1\"/>\n        </w:numPr>\n      </w:pPr>\n      <w:r>\n"
                          "        <w:t xml:space=\"preserve\">%3</w:t>\n      </w:r>\n    </w:p>")
        .arg(style)
        .arg(level)
        .arg(escaped(text));
}

// A model's text as a word processor shows it: the words, not the Markdown marks around them.
QString plain(const QString& text)
{
    return MarkdownPlainText::plainText(text);
}

QStringList bulletParagraphs(const QString& headline, const std::optional<QString>& detail, const QList<MeetingTranscriptCitation>& citations)
{
    const QString lead = plain(headline);
    if (lead.isEmpty())
        return {};
    QStringList out{numberedParagraph(lead, QStringLiteral("BulletLead"), 0)};
    if (const QString more = plain(detail.value_or(QString())); !more.isEmpty())
        out << numberedParagraph(more, QStringLiteral("BulletDetail"), 1);
    for (qsizetype i = 0; i < citations.size() && i < 2; ++i)
        out << numberedParagraph(QStringLiteral("Source S%1: ").arg(citations[i].sentenceIndex + 1) + citations[i].quote,
                                 QStringLiteral("BulletDetail"), 1);
    return out;
}

const QString kContentTypes = kDeclaration + QStringLiteral(
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "  <Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>\n"
    "  <Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
    "  <Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "  <Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
    "  <Override PartName=\"/word/numbering.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>\n"
    "</Types>");

const QString kPackageRels = kDeclaration + QStringLiteral("<Relationships xmlns=\"") + kRelationshipsNs + QStringLiteral("\">\n")
                             + QStringLiteral("  <Relationship Id=\"rId1\" Type=\"") + kOfficeRel
                             + QStringLiteral("officeDocument\" Target=\"word/document.xml\"/>\n")
                             + QStringLiteral("  <Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                                              "metadata/core-properties\" Target=\"docProps/core.xml\"/>\n")
                             + QStringLiteral("  <Relationship Id=\"rId3\" Type=\"") + kOfficeRel
                             + QStringLiteral("extended-properties\" Target=\"docProps/app.xml\"/>\n</Relationships>");

const QString kDocumentRels = kDeclaration + QStringLiteral("<Relationships xmlns=\"") + kRelationshipsNs + QStringLiteral("\">\n")
                              + QStringLiteral("  <Relationship Id=\"rId1\" Type=\"") + kOfficeRel
                              + QStringLiteral("styles\" Target=\"styles.xml\"/>\n  <Relationship Id=\"rId2\" Type=\"") + kOfficeRel
                              + QStringLiteral("numbering\" Target=\"numbering.xml\"/>\n</Relationships>");

const QString kApp = kDeclaration + QStringLiteral(
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"\n"
    "            xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\n"
    "  <Application>Ploxen</Application>\n  <DocSecurity>0</DocSecurity>\n  <ScaleCrop>false</ScaleCrop>\n"
    "  <HeadingPairs>\n    <vt:vector size=\"2\" baseType=\"variant\">\n"
    "      <vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant>\n      <vt:variant><vt:i4>1</vt:i4></vt:variant>\n"
    "    </vt:vector>\n  </HeadingPairs>\n"
    "  <TitlesOfParts>\n    <vt:vector size=\"1\" baseType=\"lpstr\">\n      <vt:lpstr>Meeting Summary</vt:lpstr>\n    </vt:vector>\n"
    "  </TitlesOfParts>\n  <Company>Ploxen</Company>\n  <LinksUpToDate>false</LinksUpToDate>\n  <SharedDoc>false</SharedDoc>\n"
    "  <HyperlinksChanged>false</HyperlinksChanged>\n  <AppVersion>1.0</AppVersion>\n</Properties>");

struct StyleSpec {
    const char* id;
    bool isDefault;
    bool quick;
    const char* pPr;  // already in schema order: pBdr, spacing, jc
    const char* rPr;
};

QString styles()
{
    // Paragraph properties follow the schema's order (border, spacing, justification) so that
    // strict readers accept the styles.
    const StyleSpec specs[] = {
        {"Normal", true, true, "<w:spacing w:line=\"360\" w:lineRule=\"auto\" w:after=\"120\"/>", "<w:sz w:val=\"24\"/><w:color w:val=\"233143\"/>"},
        {"Title", false, true, "<w:spacing w:after=\"120\"/><w:jc w:val=\"center\"/>", "<w:b/><w:sz w:val=\"38\"/><w:color w:val=\"205A66\"/>"},
        {"Subtitle", false, true, "<w:spacing w:after=\"80\"/><w:jc w:val=\"center\"/>", "<w:i/><w:sz w:val=\"22\"/><w:color w:val=\"5F6B7A\"/>"},
        {"Meta", false, true,
         "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"6\" w:color=\"D6E8EA\"/></w:pBdr><w:spacing w:after=\"200\"/><w:jc w:val=\"center\"/>",
         "<w:sz w:val=\"20\"/><w:color w:val=\"738091\"/>"},
        {"Heading1", false, true, "<w:spacing w:before=\"260\" w:after=\"120\"/>", "<w:b/><w:sz w:val=\"28\"/><w:color w:val=\"1F7482\"/>"},
        {"Heading2", false, true, "<w:spacing w:before=\"160\" w:after=\"80\"/>", "<w:b/><w:sz w:val=\"24\"/><w:color w:val=\"2C4A6E\"/>"},
        {"BulletLead", false, false, nullptr, "<w:b/><w:sz w:val=\"23\"/><w:color w:val=\"213245\"/>"},
        {"BulletDetail", false, false, nullptr, "<w:sz w:val=\"22\"/><w:color w:val=\"4B596B\"/>"},
    };
    QString out = kDeclaration + QStringLiteral("<w:styles xmlns:w=\"") + kW + QStringLiteral("\">\n");
    for (const StyleSpec& style : specs) {
        const QString id = QLatin1String(style.id);
        out += QStringLiteral("  <w:style w:type=\"paragraph\"") + (style.isDefault ? QStringLiteral(" w:default=\"1\"") : QString())
               + QStringLiteral(" w:styleId=\"") + id + QStringLiteral("\">\n    <w:name w:val=\"") + id + QStringLiteral("\"/>\n");
        if (!style.isDefault)
            out += QStringLiteral("    <w:basedOn w:val=\"Normal\"/>\n");
        if (style.quick)
            out += QStringLiteral("    <w:qFormat/>\n");
        if (style.pPr)
            out += QStringLiteral("    <w:pPr>") + QLatin1String(style.pPr) + QStringLiteral("</w:pPr>\n");
        out += QStringLiteral("    <w:rPr>") + QLatin1String(style.rPr) + QStringLiteral("</w:rPr>\n  </w:style>\n");
    }
    return out + QStringLiteral("</w:styles>");
}

QString numbering()
{
    return kDeclaration + QStringLiteral("<w:numbering xmlns:w=\"") + kW
           + QStringLiteral("\">\n  <w:abstractNum w:abstractNumId=\"0\">\n    <w:multiLevelType w:val=\"hybridMultilevel\"/>\n"
                            "    <w:lvl w:ilvl=\"0\">\n      <w:start w:val=\"1\"/>\n      <w:numFmt w:val=\"bullet\"/>\n"
                            "      <w:lvlText w:val=\"\u2022\"/>\n      <w:lvlJc w:val=\"left\"/>\n"
                            "      <w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>\n    </w:lvl>\n"
                            "    <w:lvl w:ilvl=\"1\">\n      <w:start w:val=\"1\"/>\n      <w:numFmt w:val=\"bullet\"/>\n"
                            "      <w:lvlText w:val=\"\u25E6\"/>\n      <w:lvlJc w:val=\"left\"/>\n"
                            "      <w:pPr><w:ind w:left=\"1200\" w:hanging=\"360\"/></w:pPr>\n    </w:lvl>\n"
                            "  </w:abstractNum>\n  <w:num w:numId=\"1\">\n    <w:abstractNumId w:val=\"0\"/>\n  </w:num>\n</w:numbering>");
}

// The bytes of a part, or why it cannot be one: not UTF-8 or not well-formed XML.
std::optional<QString> partProblem(const QString& label, const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return label + QStringLiteral(" is not valid UTF-8");
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return label + QStringLiteral(": ") + (reader.errorString().isEmpty() ? QStringLiteral("unknown XML error") : reader.errorString());
    Q_UNUSED(decoded);
    return std::nullopt;
}

// Text that cannot be written as UTF-8 (a lone surrogate) is refused rather than replaced.
std::optional<QByteArray> strictUtf8(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

void docxLog(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(QStringLiteral("[MeetingDocxExporter]"), QString(), level).text(text);
}

}  // namespace

MeetingDocxExporter::MeetingDocxExporter(Chooser chooser, std::function<QString()> documentsFolder, std::function<Date()> now)
    : chooser_(std::move(chooser))
    , documentsFolder_(std::move(documentsFolder))
    , now_(std::move(now))
{
}

QString MeetingDocxExporter::suggestedFilename(const MeetingSummaryDocument& document, const MeetingSession& session)
{
    const QString base = document.title.isEmpty() ? QStringLiteral("Meeting Summary") : document.title;
    QStringList pieces;
    QString piece;
    for (const uint codePoint : base.toUcs4()) {
        if (QChar::isLetterOrNumber(char32_t(codePoint))) {
            const char32_t c = char32_t(codePoint);
            piece += QString::fromUcs4(&c, 1);
        } else if (!piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    const QString ending = QLatin1Char('_') + session.timestamp.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))
                           + QStringLiteral(".docx");
    // A file name holds at most 255 bytes: a long title is cut, whole characters only.
    const qsizetype room = kMaxFileNameBytes - ending.toUtf8().size();
    QString name;
    qsizetype bytes = 0;
    for (const uint codePoint : pieces.join(QLatin1Char('_')).toUcs4()) {
        const char32_t c = char32_t(codePoint);
        const QString one = QString::fromUcs4(&c, 1);
        bytes += one.toUtf8().size();
        if (bytes > room)
            break;
        name += one;
    }
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name + ending;
}

QString MeetingDocxExporter::withDocxExtension(const QString& path)
{
    return path.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".docx");
}

QString MeetingDocxExporter::corePropertiesXML(const MeetingSummaryDocument& document, const MeetingSession& session, Date exportedAt)
{
    const QString description = document.contextLine ? plain(*document.contextLine) : longDate(session.timestamp);
    const QString stamp = exportedAt.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    return kDeclaration
           + QStringLiteral("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\"\n"
                            "                   xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                            "                   xmlns:dcterms=\"http://purl.org/dc/terms/\"\n"
                            "                   xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\"\n"
                            "                   xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n")
           + QStringLiteral("  <dc:title>") + escaped(plain(document.title)) + QStringLiteral("</dc:title>\n  <dc:creator>Ploxen</dc:creator>\n")
           + QStringLiteral("  <cp:lastModifiedBy>Ploxen</cp:lastModifiedBy>\n  <dc:description>") + escaped(description)
           + QStringLiteral("</dc:description>\n  <dcterms:created xsi:type=\"dcterms:W3CDTF\">") + stamp
           + QStringLiteral("</dcterms:created>\n  <dcterms:modified xsi:type=\"dcterms:W3CDTF\">") + stamp
           + QStringLiteral("</dcterms:modified>\n</cp:coreProperties>");
}

QString MeetingDocxExporter::documentXML(const MeetingSummaryDocument& document, const MeetingSession& session)
{
    QStringList paragraphs{plainParagraph(QStringLiteral("Title"), plain(document.title))};
    if (document.contextLine && !document.contextLine->isEmpty())
        paragraphs << plainParagraph(QStringLiteral("Subtitle"), plain(*document.contextLine));
    paragraphs << plainParagraph(QStringLiteral("Meta"), QStringLiteral("Generated by Ploxen \u2022 ") + longDate(session.timestamp)
                                                            + QStringLiteral(" \u2022 ") + duration(session.duration));
    paragraphs << plainParagraph(QStringLiteral("Heading1"), QStringLiteral("Overview"));
    // A heading the model wrote in the overview ("## Summary") is a heading of the document.
    for (const MarkdownPlainText::Block& block : MarkdownPlainText::blocks(document.overview)) {
        for (const QString& line : block.text.split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                paragraphs << plainParagraph(block.isHeading ? QStringLiteral("Heading2") : QStringLiteral("Normal"), trimmed);
        }
    }
    if (!document.keyPointSections.isEmpty()) {
        paragraphs << plainParagraph(QStringLiteral("Heading1"), QStringLiteral("Key Discussion Points"));
        for (const MeetingBulletSection& section : document.keyPointSections) {
            paragraphs << plainParagraph(QStringLiteral("Heading2"), plain(section.title));
            for (const MeetingBulletItem& item : section.items)
                paragraphs << bulletParagraphs(item.headline, item.detail, item.citations);
        }
    }
    const auto groups = document.groupedActionItems();
    if (!groups.isEmpty()) {
        paragraphs << plainParagraph(QStringLiteral("Heading1"), QStringLiteral("Action Items"));
        for (const auto& [priority, items] : groups) {
            paragraphs << plainParagraph(QStringLiteral("Heading2"), MeetingActionPriorities::title(priority));
            for (const MeetingActionItem& item : items) {
                const QString headline = item.owner ? item.headline + QStringLiteral(" (") + *item.owner + QStringLiteral(")") : item.headline;
                paragraphs << bulletParagraphs(headline, item.detail, item.citations);
            }
        }
    }
    if (!document.decisions.isEmpty()) {
        paragraphs << plainParagraph(QStringLiteral("Heading1"), QStringLiteral("Decisions"));
        for (const MeetingBulletItem& item : document.decisions)
            paragraphs << bulletParagraphs(item.headline, item.detail, item.citations);
    }
    return kDeclaration + QStringLiteral("<w:document xmlns:w=\"") + kW + QStringLiteral("\">\n  <w:body>\n")
           + paragraphs.join(QLatin1Char('\n'))
           + QStringLiteral("\n    <w:sectPr>\n      <w:pgSz w:w=\"12240\" w:h=\"15840\"/>\n"
                            "      <w:pgMar w:top=\"1080\" w:right=\"1080\" w:bottom=\"1080\" w:left=\"1080\" w:header=\"720\" w:footer=\"720\" "
                            "w:gutter=\"0\"/>\n    </w:sectPr>\n  </w:body>\n</w:document>");
}

QList<std::pair<QString, QByteArray>> MeetingDocxExporter::packageEntries(const MeetingSummaryDocument& document, const MeetingSession& session,
                                                                          Date exportedAt)
{
    const auto bytes = [](const QString& text) { return strictUtf8(text).value_or(QByteArray()); };
    return {{QStringLiteral("[Content_Types].xml"), bytes(kContentTypes)},
            {QStringLiteral("_rels/"), {}},
            {QStringLiteral("_rels/.rels"), bytes(kPackageRels)},
            {QStringLiteral("docProps/"), {}},
            {QStringLiteral("docProps/app.xml"), bytes(kApp)},
            {QStringLiteral("docProps/core.xml"), bytes(corePropertiesXML(document, session, exportedAt))},
            {QStringLiteral("word/"), {}},
            {QStringLiteral("word/_rels/"), {}},
            {QStringLiteral("word/_rels/document.xml.rels"), bytes(kDocumentRels)},
            {QStringLiteral("word/document.xml"), bytes(documentXML(document, session))},
            {QStringLiteral("word/styles.xml"), bytes(styles())},
            {QStringLiteral("word/numbering.xml"), bytes(numbering())}};
}

Result<QByteArray, QString> MeetingDocxExporter::buildPackage(const MeetingSummaryDocument& document, const MeetingSession& session,
                                                              Date exportedAt)
{
    using R = Result<QByteArray, QString>;
    const QString validation = QStringLiteral("DOCX validation failed: ");
    // Every text is checked before anything is packed, in the order a reader needs them.
    const std::pair<QString, QString> texts[] = {
        {QStringLiteral("[Content_Types].xml"), kContentTypes},   {QStringLiteral("_rels/.rels"), kPackageRels},
        {QStringLiteral("word/_rels/document.xml.rels"), kDocumentRels}, {QStringLiteral("word/styles.xml"), styles()},
        {QStringLiteral("word/numbering.xml"), numbering()},      {QStringLiteral("docProps/app.xml"), kApp},
        {QStringLiteral("docProps/core.xml"), corePropertiesXML(document, session, exportedAt)},
        {QStringLiteral("word/document.xml"), documentXML(document, session)}};
    for (const auto& [label, text] : texts) {
        const std::optional<QByteArray> bytes = strictUtf8(text);
        if (!bytes)
            return R(failure(validation + label + QStringLiteral(" is not valid UTF-8")));
        if (const auto problem = partProblem(label, *bytes))
            return R(failure(validation + *problem));
    }
    const QList<std::pair<QString, QByteArray>> entries = packageEntries(document, session, exportedAt);

    // Packed in memory: libzip writes the archive into a buffer source, nothing touches the disk.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return R(failure(QStringLiteral("DOCX export failed: ") + QString::fromUtf8(zip_error_strerror(&error))));
    zip_source_keep(buffer);
    const std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(buffer, zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        return R(failure(QStringLiteral("DOCX export failed: ") + QString::fromUtf8(zip_error_strerror(&error))));
    for (const auto& [name, bytes] : entries) {
        const QByteArray path = name.toUtf8();
        if (name.endsWith(QLatin1Char('/'))) {
            if (zip_dir_add(archive, path.constData(), ZIP_FL_ENC_UTF_8) < 0) {
                const QString message = QString::fromUtf8(zip_strerror(archive));
                zip_discard(archive);
                return R(failure(QStringLiteral("DOCX export failed: ") + message));
            }
            continue;
        }
        zip_source_t* part = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!part || zip_file_add(archive, path.constData(), part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (part)
                zip_source_free(part);
            const QString message = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return R(failure(QStringLiteral("DOCX export failed: ") + message));
        }
    }
    // Closing writes the archive into the buffer; the part buffers above are still alive here.
    if (zip_close(archive) < 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return R(failure(QStringLiteral("DOCX export failed: ") + message));
    }
    QByteArray package;
    if (zip_source_open(buffer) < 0)
        return R(failure(QStringLiteral("DOCX export failed: the package could not be read back")));
    char chunk[8192];
    zip_int64_t read = 0;
    while ((read = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
        package.append(chunk, qsizetype(read));
    zip_source_close(buffer);

    // Reopened with the consistency check, and every part read back and parsed again.
    zip_error_t reopenError;
    zip_error_init(&reopenError);
    zip_source_t* reread = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &reopenError);
    zip_t* check = reread ? zip_open_from_source(reread, ZIP_CHECKCONS | ZIP_RDONLY, &reopenError) : nullptr;
    if (!check) {
        if (reread)
            zip_source_free(reread);
        return R(failure(validation + QStringLiteral("archive integrity check failed")));
    }
    const std::unique_ptr<zip_t, void (*)(zip_t*)> closeCheck(check, [](zip_t* z) { zip_discard(z); });
    for (const QString& required : requiredEntries) {
        const QByteArray path = required.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* file = zip_stat(check, path.constData(), 0, &stat) == 0 ? zip_fopen(check, path.constData(), 0) : nullptr;
        if (!file)
            return R(failure(validation + QStringLiteral("required OOXML parts missing")));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        if (got != zip_int64_t(stat.size))
            return R(failure(validation + QStringLiteral("archive integrity check failed")));
        if (const auto problem = partProblem(required, bytes))
            return R(failure(validation + *problem));
    }
    return package;
}

QCoro::Task<Result<QString, QString>> MeetingDocxExporter::exportDocument(MeetingSummaryDocument document, MeetingSession session)
{
    using R = Result<QString, QString>;
    const QString documents = documentsFolder_();
    const QString folder = documents.isEmpty() ? QString() : documents + QStringLiteral("/Ploxen/Exports");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QString suggested = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + suggestedFilename(document, session);
    QCoro::Task<std::optional<QString>> choosing = chooser_(suggested);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen || chosen->isEmpty())
        co_return R(failure(QStringLiteral("DOCX export cancelled.")));
    const QString path = withDocxExtension(*chosen);
    const Result<QByteArray, QString> package = buildPackage(document, session, now_());
    if (!package.ok()) {
        docxLog(QStringLiteral("Export failed before writing: ") + package.error(), LogLevel::Warning);
        co_return R(failure(package.error()));
    }
    // The user's file is replaced only by a complete, checked package.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package.value()) != package.value().size() || !file.commit())
        co_return R(failure(QStringLiteral("DOCX export failed: ") + file.errorString()));
    co_return R(path);
}

}  // namespace ploxen
