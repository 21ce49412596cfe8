/*
 * Checks the border between the workspace and its web page in both directions. Documents become
 * payloads, JSON and a script for the page, with their text trimmed and stripped of control
 * characters on the way. Messages from the page are read back into typed values or dropped, and
 * document references are turned into ids only in their exact form. The last tests put a small
 * folder on disk and ask the URL scheme handler for files in it, expecting either an asset or an
 * error with its own code.
 */
#include "research/SummaryWorkspaceAssetScheme.h"
#include "research/SummaryWorkspaceDocument.h"
#include "research/SummaryWorkspacePagePayload.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The id is fixed so that whole JSON strings can be compared. The Markdown has blank lines and
// spaces at both ends, which the payload is expected to trim.
SummaryWorkspaceDocument document(std::optional<QString> primary, QList<EditorDocumentAction> actions)
{
    SummaryWorkspaceDocument doc;
    doc.id = QUuid::fromString(QStringLiteral("{6f1c2a3b-0d4e-4f5a-9b6c-7d8e9fa0b1c2}"));
    doc.kind = SummaryWorkspaceDocumentKind::screenSummary;
    doc.title = QStringLiteral("Screen Summary");
    doc.metaLine = QStringLiteral("Safari • 2 sources");
    doc.markdown = QStringLiteral("\n\n  # Costs\n\nThey rose.\n \n");
    doc.primaryAction = std::move(primary);
    doc.actions = std::move(actions);
    return doc;
}

TEST(SummaryWorkspacePagePayload, ButtonsAreLabelledInOrderAndOnlyAParsedPrimaryActionIsEmphasized)
{
    using A = EditorDocumentAction;
    // Buttons keep the order of the actions passed in. The primary action has to match an id
    // exactly, so "Copy" with a capital emphasizes nothing although a copy button is there.
    const struct {
        std::optional<QString> primary;
        QList<A> actions;
        QList<SummaryWorkspaceActionButtonConfig> buttons;
    } cases[] = {
        {QStringLiteral("copy"), {A::copy, A::email, A::googleDocs, A::notion},
         {{"copy", "Copy", true}, {"email", "Email", false}, {"googleDocs", "Google Docs", false}, {"notion", "Notion", false}}},
        {std::nullopt, {A::slack, A::calendar}, {{"slack", "Slack", false}, {"calendar", "Calendar", false}}},
        // A primary action the buttons lack, or one that names no action, emphasizes nothing.
        {QStringLiteral("email"), {A::copy}, {{"copy", "Copy", false}}},
        {QStringLiteral("share"), {A::copy}, {{"copy", "Copy", false}}},
        {QStringLiteral("Copy"), {A::copy}, {{"copy", "Copy", false}}},
        {QStringLiteral("copy"), {}, {}},
    };
    for (const auto& c : cases) {
        const SummaryWorkspaceDocumentPayload payload = makeDocumentPayload(document(c.primary, c.actions));
        EXPECT_EQ(payload.actions, c.buttons) << c.primary.value_or(QStringLiteral("(none)")).toStdString();
        // The primary action is passed on as given, even where it emphasizes no button, as with
        // "share".
        EXPECT_EQ(payload.primaryAction, c.primary);
    }
}

TEST(SummaryWorkspacePagePayload, EncodesInDeclaredOrderWithAbsentKeysLeftOutAndTheScriptWrapsItVerbatim)
{
    SummaryWorkspaceDocument doc = document(std::nullopt, {EditorDocumentAction::copy});
    // The first source has only a title, to show that absent values lose their keys instead of
    // being written as null. The second carries quotes, which must be escaped for the JSON to
    // parse.
    doc.sources = {{QStringLiteral("Only a title"), std::nullopt, std::nullopt},
                   {QStringLiteral("Q3 \"report\""), QStringLiteral("Guide source"), QStringLiteral("https://example.org/a?b=1&c=</script>")}};
    const SummaryWorkspaceDocumentPayload payload = makeDocumentPayload(doc);
    // The page gets the id in upper case and without the braces that the input had.
    EXPECT_EQ(payload.id, QStringLiteral("6F1C2A3B-0D4E-4F5A-9B6C-7D8E9FA0B1C2"));
    EXPECT_EQ(payload.markdown, QStringLiteral("# Costs\n\nThey rose."));

    const QByteArray json = presentationPayloadJson(payload);
    // The bytes are compared as a whole because the order of the keys is part of the check; parsed
    // into a QJsonObject, that order would be lost. Whether the text is valid JSON is then tested
    // separately.
    EXPECT_EQ(json, QByteArray(R"({"document":{"id":"6F1C2A3B-0D4E-4F5A-9B6C-7D8E9FA0B1C2","kind":"screenSummary",)"
                               R"("title":"Screen Summary","metaLine":"Safari • 2 sources","markdown":"# Costs\n\nThey rose.",)"
                               R"("actions":[{"id":"copy","label":"Copy","emphasized":false}],)"
                               R"("sources":[{"title":"Only a title"},{"title":"Q3 \"report\"","detail":"Guide source",)"
                               R"("url":"https://example.org/a?b=1&c=</script>"}]}})"));
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);

    // The script calls the page only if its object and function exist, so running it too early
    // does nothing. The JSON wraps the payload in an outer object, hence the ".document" behind
    // it.
    EXPECT_EQ(presentationScript(payload),
              QStringLiteral("if (window.__TUSKEL_SUMMARY_WORKSPACE__ && typeof window.__TUSKEL_SUMMARY_WORKSPACE__.applyPayload === "
                             "'function') {\n    window.__TUSKEL_SUMMARY_WORKSPACE__.applyPayload(")
                  + QString::fromUtf8(json) + QStringLiteral(".document);\n}"));

    // A primary action that is set appears between the Markdown and the actions, where the JSON
    // above had no such key.
    doc.primaryAction = QStringLiteral("share");
    EXPECT_TRUE(presentationPayloadJson(makeDocumentPayload(doc)).contains(R"("markdown":"# Costs\n\nThey rose.","primaryAction":"share","actions")"));
}

TEST(SummaryWorkspacePagePayload, ControlsAndBidirectionalOverridesNeverReachThePage)
{
    SummaryWorkspaceDocument doc = document(std::nullopt, {});
    // U+202E makes the text after it display from right to left, so a file name could seem to have
    // another ending. It is removed, and the letters stay in their stored order.
    doc.title = QStringLiteral("Files \u202Etxt.exe");
    doc.metaLine = QStringLiteral("Downloads\u001B[2J");
    doc.markdown = QStringLiteral("- file \u202Etxt.exe\u0000\n- tab\tstays\u2069");
    doc.sources = {{QStringLiteral("a\u2066b"), QStringLiteral("c\u0007d"), std::nullopt}};
    const SummaryWorkspaceDocumentPayload payload = makeDocumentPayload(doc);
    EXPECT_EQ(payload.title, QStringLiteral("Files txt.exe"));
    // Only the escape character goes. The "[2J" behind it is ordinary text and stays.
    EXPECT_EQ(payload.metaLine, QStringLiteral("Downloads[2J"));
    // Tab and line break are control characters too, but Markdown needs them, so they are kept
    // while the null character and U+2069 are dropped.
    EXPECT_EQ(payload.markdown, QStringLiteral("- file txt.exe\n- tab\tstays"));
    ASSERT_EQ(payload.sources.size(), 1);
    EXPECT_EQ(payload.sources[0].title, QStringLiteral("ab"));
    EXPECT_EQ(payload.sources[0].detail, QStringLiteral("cd"));
}

TEST(SummaryWorkspacePagePayload, PageMessagesReadOnlyTheirListedShapes)
{
    const auto parse = [](const char* json) { return parsePageMessage(QJsonDocument::fromJson(json).object()); };
    EXPECT_TRUE(std::holds_alternative<SummaryWorkspaceReadyMessage>(*parse(R"({"type":"ready"})")));

    const auto full = parse(R"({"type":"action","actionId":"notion","exportPayload":{"title":"T","plainText":"p","html":"<p>h</p>","markdownText":7}})");
    ASSERT_TRUE(full);
    const auto& action = std::get<SummaryWorkspaceActionMessage>(*full);
    EXPECT_EQ(action.action, EditorDocumentAction::notion);
    EXPECT_EQ(action.title, QStringLiteral("T"));
    EXPECT_EQ(action.plainText, QStringLiteral("p"));
    EXPECT_EQ(action.html, QStringLiteral("<p>h</p>"));
    EXPECT_EQ(action.markdownText, std::nullopt);  // a number is no text

    // The export is optional: left out, or sent as something other than an object, it leaves all
    // four texts absent and the action still counts.
    for (const char* bare : {R"({"type":"action","actionId":"copy"})", R"({"type":"action","actionId":"copy","exportPayload":"x"})"}) {
        const auto message = parse(bare);
        ASSERT_TRUE(message) << bare;
        const auto& a = std::get<SummaryWorkspaceActionMessage>(*message);
        EXPECT_EQ(a.action, EditorDocumentAction::copy);
        EXPECT_FALSE(a.title || a.plainText || a.html || a.markdownText) << bare;
    }

    const auto link = parse(R"({"type":"openURL","url":"https://example.org"})");
    ASSERT_TRUE(link);
    EXPECT_EQ(std::get<SummaryWorkspaceOpenURLMessage>(*link).url, QStringLiteral("https://example.org"));

    // The type, the action id and the URL are strict where the export is lenient. If one of them
    // is missing, of the wrong type or unknown, there is no message at all.
    for (const char* ignored : {R"({})", R"({"type":7})", R"({"type":"print"})", R"({"type":"action","actionId":"print"})",
                                R"({"type":"action"})", R"({"type":"openURL"})", R"({"type":"openURL","url":1})"}) {
        EXPECT_FALSE(parse(ignored)) << ignored;
    }
    EXPECT_FALSE(parsePageMessage(QJsonValue(QStringLiteral("ready"))));
}

TEST(SummaryWorkspaceDocumentReference, RoundTripsItsOwnReferencesOnly)
{
    const QUuid id = QUuid::createUuid();
    const QString reference = SummaryWorkspaceDocumentReference::sourceRef(id);
    EXPECT_TRUE(reference.startsWith(QStringLiteral("summary_workspace_document:")));
    // The prefix "summary_workspace_document:" is 27 characters long, so the rest is the id, which
    // has to be in upper case.
    EXPECT_EQ(reference.mid(27), reference.mid(27).toUpper());
    EXPECT_EQ(SummaryWorkspaceDocumentReference::documentID(reference), id);
    // No reference, a prefix without an id, a prefix in capitals and text that is no UUID all give
    // nothing. The last one is a real UUID in braces, refused because references are written
    // without them.
    for (const std::optional<QString>& bad :
         {std::optional<QString>{}, std::optional<QString>{QStringLiteral("summary_workspace_document:")},
          std::optional<QString>{QStringLiteral("SUMMARY_WORKSPACE_DOCUMENT:") + id.toString(QUuid::WithoutBraces)},
          std::optional<QString>{QStringLiteral("summary_workspace_document:not-a-uuid")},
          std::optional<QString>{QStringLiteral("summary_workspace_document:") + id.toString()}}) {
        EXPECT_EQ(SummaryWorkspaceDocumentReference::documentID(bad), std::nullopt) << bad.value_or(QStringLiteral("(none)")).toStdString();
    }
}

class SummaryWorkspaceAssetSchemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The served folder lies two levels down, so that paths have somewhere to escape to. Its
        // neighbour SummaryWorkspaceX begins with the same name: a check that only compared the
        // start of the path would take files there for its own.
        root = dir.path() + QStringLiteral("/Res/SummaryWorkspace");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/css")));
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/Res/SummaryWorkspaceX")));
        write(root + QStringLiteral("/summary-workspace.html"), "<!doctype html>");
        write(root + QStringLiteral("/css/site.css"), "body{}");
        write(root + QStringLiteral("/Logo.PNG"), "png");
        write(root + QStringLiteral("/page.htm"), "htm");
        write(dir.path() + QStringLiteral("/Res/SummaryWorkspaceX/a"), "beside");
        write(dir.path() + QStringLiteral("/secret.txt"), "secret");
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        // The file closes when this local goes out of scope, so the bytes are on disk before a
        // handler reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(SummaryWorkspaceAssetSchemeTest, ServesFilesBelowTheFolderByExtension)
{
    const SummaryWorkspaceURLSchemeHandler handler(root);
    // A URL with or without the bare slash gives the start page, and query, fragment and host make
    // no difference. Dots are resolved as text, so "css/./x/../site.css" works although there is
    // no folder x. The extension is matched in any letter case, and one that is not known, such as
    // "htm", is served as plain bytes.
    const struct {
        const char* url;
        const char* mime;
        const char* bytes;
    } cases[] = {
        {"summary-workspace://app/", "text/html", "<!doctype html>"},
        {"summary-workspace://app", "text/html", "<!doctype html>"},
        {"summary-workspace://app/summary-workspace.html?v=2#top", "text/html", "<!doctype html>"},
        {"summary-workspace://other/css/site.css", "text/css", "body{}"},
        {"summary-workspace://app/css/./x/../site.css", "text/css", "body{}"},
        {"summary-workspace://app/Logo.PNG", "image/png", "png"},
        {"summary-workspace://app/page.htm", "application/octet-stream", "htm"},
    };
    for (const auto& c : cases) {
        const auto served = handler.serve(QUrl(QString::fromLatin1(c.url)));
        ASSERT_TRUE(std::holds_alternative<SummaryWorkspaceAsset>(served)) << c.url;
        EXPECT_EQ(std::get<SummaryWorkspaceAsset>(served).mimeType, QByteArray(c.mime)) << c.url;
        EXPECT_EQ(std::get<SummaryWorkspaceAsset>(served).bytes, QByteArray(c.bytes)) << c.url;
    }
}

TEST_F(SummaryWorkspaceAssetSchemeTest, RefusesEveryPathThatLeavesTheFolderDecodedOrNot)
{
    const SummaryWorkspaceURLSchemeHandler handler(root);
    // "%2F" and "%2E" are an encoded slash and dot, so the path has to be judged after decoding.
    // "css/..%2F..%2F..%2Fsecret.txt" climbs out of css, SummaryWorkspace and Res and would reach
    // the file written by the fixture.
    for (const char* url : {"summary-workspace://app/../secret.txt", "summary-workspace://app/a/../../x",
                            "summary-workspace://app/..%2F..%2Fetc%2Fpasswd", "summary-workspace://app/css/..%2F..%2F..%2Fsecret.txt",
                            "summary-workspace://app/%2E%2E/%2E%2E/secret.txt", "summary-workspace://app/../SummaryWorkspaceX/a"}) {
        EXPECT_EQ(handler.localFileURL(QUrl(QString::fromLatin1(url))), std::nullopt) << url;
        const auto served = handler.serve(QUrl(QString::fromLatin1(url)));
        ASSERT_TRUE(std::holds_alternative<SummaryWorkspaceAssetError>(served)) << url;
        // Some of these targets exist and others do not, yet all give code 2. The place of a path
        // is judged before its file is looked for.
        EXPECT_EQ(std::get<SummaryWorkspaceAssetError>(served).code, 2) << url;
        EXPECT_EQ(std::get<SummaryWorkspaceAssetError>(served).description, QStringLiteral("Blocked invalid summary workspace asset path."));
    }
}

TEST_F(SummaryWorkspaceAssetSchemeTest, AMissingFileAndTheFolderItselfFailWithTheirOwnErrors)
{
    const SummaryWorkspaceURLSchemeHandler handler(root);
    const auto missing = handler.serve(QUrl(QStringLiteral("summary-workspace://app/missing.js")));
    ASSERT_TRUE(std::holds_alternative<SummaryWorkspaceAssetError>(missing));
    // A path inside the folder without a file has its own code, and the message names it relative
    // to the folder.
    EXPECT_EQ(std::get<SummaryWorkspaceAssetError>(missing).code, 3);
    EXPECT_EQ(std::get<SummaryWorkspaceAssetError>(missing).description, QStringLiteral("Missing summary workspace asset: missing.js"));

    // "/a/.." is the folder itself: inside, yet no file to read.
    EXPECT_EQ(handler.localFileURL(QUrl(QStringLiteral("summary-workspace://app/a/.."))), QDir::cleanPath(root));
    const auto folder = handler.serve(QUrl(QStringLiteral("summary-workspace://app/a/..")));
    ASSERT_TRUE(std::holds_alternative<SummaryWorkspaceAssetError>(folder));
    EXPECT_EQ(std::get<SummaryWorkspaceAssetError>(folder).code, 4);
}

}  // namespace
}  // namespace ploxen
