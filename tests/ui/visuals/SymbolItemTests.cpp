// The design's symbol names and the icon font: every name in the table is a glyph the installed
// font has, under the font's own name for it, and every symbol the shipped views name is in the
// table.

#include "ui/visuals/SymbolItem.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>

using namespace ploxen;

namespace {

const QString kFontPackage = QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// The font package's list of its glyphs: "name": codepoint.
QHash<QString, char32_t> fontPackageCodepoints()
{
    QHash<QString, char32_t> out;
    QFile file(kFontPackage);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression entry(QStringLiteral(R"x("([a-z0-9_]+)":\s*([0-9a-f]+))x"));
    auto matches = entry.globalMatch(QString::fromUtf8(file.readAll()));
    while (matches.hasNext()) {
        const auto match = matches.next();
        out.insert(match.captured(1), char32_t(match.captured(2).toUInt(nullptr, 16)));
    }
    return out;
}

TEST(SymbolItem, EveryDesignNameIsAGlyphOfTheInstalledIconFont)
{
    const auto codepoints = fontPackageCodepoints();
    ASSERT_FALSE(codepoints.isEmpty()) << "fonts-material-design-icons-iconfont is not installed (scripts/bootstrap installs it)";
    const QRawFont font(kFontFile, 24);
    ASSERT_TRUE(font.isValid());
    QString previous;
    for (const SymbolItem::Glyph& glyph : SymbolItem::glyphs()) {
        const QString name = QString::fromLatin1(glyph.designName);
        EXPECT_LT(previous, name) << "the table is not sorted at " << glyph.designName;
        previous = name;
        EXPECT_EQ(codepoints.value(QString::fromLatin1(glyph.materialName)), glyph.codepoint) << glyph.designName;
        EXPECT_TRUE(font.supportsCharacter(uint(glyph.codepoint))) << glyph.designName << " has no glyph in the font";
    }
}

TEST(SymbolItem, EverySymbolTheViewsNameHasAGlyph)
{
    // Symbol names written into the shipped QML: a Symbol's `name`, and the `icon`/`symbol`
    // properties views hand on to one.
    static const QRegularExpression symbolBlock(QStringLiteral(R"x(\bSymbol\s*\{([^{}]*))x"));
    static const QRegularExpression quotedName(QStringLiteral(R"x(\bname:\s*"([^"]+)")x"));
    static const QRegularExpression handedOn(QStringLiteral(R"x(\b(?:icon|symbol|symbolName):\s*"([^"]+)")x"));
    QStringList missing;
    int files = 0;
    int names = 0;
    QDirIterator resources(QStringLiteral(":/"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (resources.hasNext()) {
        const QString path = resources.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        ++files;
        QStringList found;
        for (auto blocks = symbolBlock.globalMatch(text); blocks.hasNext();) {
            const auto inner = quotedName.match(blocks.next().captured(1));
            if (inner.hasMatch())
                found << inner.captured(1);
        }
        for (auto handed = handedOn.globalMatch(text); handed.hasNext();)
            found << handed.next().captured(1);
        static const QRegularExpression symbolShape(QStringLiteral(R"x(^[a-z0-9]+(\.[a-z0-9]+)*$)x"));
        for (const QString& name : found) {
            // Only design names: some views hand a text glyph ("✎") to a label of their own.
            if (!symbolShape.match(name).hasMatch())
                continue;
            ++names;
            if (!SymbolItem::glyphFor(name))
                missing << path + QStringLiteral(": ") + name;
        }
    }
    EXPECT_GT(files, 10);
    EXPECT_GT(names, 10);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(SymbolItem, ANameWithoutAGlyphIsUnknownAndDrawsNothing)
{
    SymbolItem item;
    item.setName(QStringLiteral("house"));
    EXPECT_TRUE(item.known());
    item.setName(QStringLiteral("house.not.a.symbol"));
    EXPECT_FALSE(item.known());
    EXPECT_FALSE(SymbolItem::glyphFor(QString()).has_value());
}

}  // namespace
