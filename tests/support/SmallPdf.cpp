#include "support/SmallPdf.h"

#include <QList>

namespace ploxen::test {

namespace {

// A PDF literal string: backslashes and parentheses escaped.
QByteArray pdfString(const QString& text)
{
    QByteArray escaped = text.toLatin1();
    escaped.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    return "(" + escaped + ")";
}

}  // namespace

QByteArray smallPdf(const QString& text, const QString& title, const QString& subject, bool compressedPage)
{
    const QByteArray plain = "BT /F1 12 Tf 72 720 Td " + pdfString(text) + " Tj ET";
    // qCompress puts the length before the zlib stream that FlateDecode reads.
    const QByteArray content = compressedPage ? qCompress(plain).mid(4) : plain;
    const QByteArray filter = compressedPage ? " /Filter /FlateDecode" : "";
    QByteArray info = "<<";
    if (!title.isEmpty())
        info += " /Title " + pdfString(title);
    if (!subject.isEmpty())
        info += " /Subject " + pdfString(subject);
    info += " >>";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + filter + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        info,
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace ploxen::test
