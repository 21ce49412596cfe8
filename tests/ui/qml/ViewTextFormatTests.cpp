// Text from a model, a feed, the screen or the user is drawn as it is: a `Text` or `Label` of any
// view whose text is anything but a string literal says `textFormat: Text.PlainText`, so markup in
// that text is neither styled nor followed (an <img> would be fetched, a <a> made a link). Read
// from the views' sources: every file of src/ui/qml.

#include "support/BuildPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

struct TextItem {
    int line = 0;
    QString textBinding;  // empty when the item sets no text
    QString format;       // empty when the item sets none
};

// The property assignments of a block that belong to it, not to the blocks nested in it.
QString ownAssignments(const QString& body)
{
    QString own;
    int depth = 0;
    for (const QChar c : body) {
        if (c == u'{')
            ++depth;
        else if (c == u'}')
            --depth;
        else if (depth == 0)
            own += c;
    }
    return own;
}

QList<TextItem> textItems(const QString& source)
{
    static const QRegularExpression opener(QStringLiteral(R"((?<![\w.])(Text|Label)\s*\{)"));
    static const QRegularExpression text(QStringLiteral(R"((?:^|[;\n])[ \t]*text\s*:\s*([^\n]*))"));
    static const QRegularExpression format(QStringLiteral(R"(textFormat\s*:\s*([\w.]+))"));
    QList<TextItem> items;
    for (auto it = opener.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype lineStart = source.lastIndexOf(u'\n', m.capturedStart()) + 1;
        if (source.mid(lineStart, m.capturedStart() - lineStart).trimmed().startsWith(QLatin1String("//")))
            continue;
        qsizetype end = m.capturedEnd();
        for (int depth = 1; depth > 0 && end < source.size(); ++end) {
            if (source[end] == u'{')
                ++depth;
            else if (source[end] == u'}')
                --depth;
        }
        const QString own = ownAssignments(source.mid(m.capturedEnd(), end - 1 - m.capturedEnd()));
        TextItem item;
        item.line = int(source.left(m.capturedStart()).count(u'\n')) + 1;
        item.textBinding = text.match(own).captured(1).trimmed();
        item.format = format.match(own).captured(1);
        items << item;
    }
    return items;
}

// A string literal (the system's own words), alone or followed by the next assignment.
bool isLiteral(const QString& binding)
{
    static const QRegularExpression literal(QStringLiteral(R"(^("(?:[^"\\]|\\.)*"|qsTr\("(?:[^"\\]|\\.)*"\))\s*(;|\}|$))"));
    return literal.match(binding).hasMatch();
}

}  // namespace

TEST(ViewTextFormat, TheReaderFindsTextItemsInEveryForm)
{
    const QList<TextItem> items = textItems(QStringLiteral(
        "Item {\n"
        "    Text { id: a; text: root.summary; color: \"white\" }\n"
        "    Label {\n        textFormat: Text.PlainText\n        text: model.title\n        Text { text: \"Done\" }\n    }\n"
        "    // Text { text: commented.out }\n"
        "    Text { text: \"Say \\\"remind me\\\" now\" }\n"
        "    Text {\n        text: root.count > 1\n            ? \"many\" : \"one\"\n    }\n"
        "}\n"));
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].textBinding, QStringLiteral("root.summary; color: \"white\""));
    EXPECT_EQ(items[1].format, QStringLiteral("Text.PlainText"));
    EXPECT_EQ(items[1].textBinding, QStringLiteral("model.title"));
    EXPECT_TRUE(isLiteral(items[2].textBinding));
    EXPECT_FALSE(isLiteral(items[0].textBinding));
    EXPECT_TRUE(isLiteral(items[3].textBinding)) << items[3].textBinding.toStdString();
    EXPECT_FALSE(isLiteral(items[4].textBinding));
}

TEST(ViewTextFormat, EveryTextThatIsNotALiteralIsPlainText)
{
    const QString views = QDir(test::resourcesFolder()).filePath(QStringLiteral("../src/ui/qml"));
    int files = 0;
    QStringList offenders;
    for (QDirIterator it(views, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        for (const TextItem& item : textItems(QString::fromUtf8(file.readAll()))) {
            if (item.textBinding.isEmpty() || isLiteral(item.textBinding) || item.format == QLatin1String("Text.PlainText"))
                continue;
            offenders << QStringLiteral("%1:%2: %3").arg(QDir(views).relativeFilePath(file.fileName())).arg(item.line).arg(item.textBinding);
        }
    }
    EXPECT_GE(files, 100);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}
