/*
 * Runs the service that copies a document to the clipboard, opens a web page and pastes into the
 * browser showing it, against virtual time and an in-memory clipboard. The fixture keeps the
 * application in front, the window title, the account and the paste result in plain fields, which
 * the service's callbacks read when they are called. A run starts the coroutine, moves the clock
 * forward and returns the result. Where the browser or its page does not match, the document's
 * copy must remain for the user, while a blank document must leave the clipboard alone.
 */
#include "delivery/BrowserAutoPasteService.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using Kind = BrowserAutoPasteResult::Kind;

const RunningApplicationInfo kAutoPasteFirefox{QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 700};
const RunningApplicationInfo kAutoPasteEditor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 701};
const QUrl kAutoPasteNewDocument(QStringLiteral("https://docs.google.com/document/create"));

class BrowserAutoPasteServiceTest : public ::testing::Test {
protected:
    BrowserAutoPasteServiceTest()
    {
        clipboard.copyFromOtherApplication(QStringLiteral("the user's own copy"));
        BrowserAutoPasteService::Services services;
        services.clipboard = &clipboard;
        services.scheduler = &time.scheduler();
        services.frontmostApplication = [this] { return frontmost; };
        services.openUrl = [this](const QUrl& url) {
            opened << url;
            if (browserComesForwardAfter)
                time.scheduler().schedule(*browserComesForwardAfter, [this] { frontmost = kAutoPasteFirefox; });
        };
        services.pasteCurrentClipboard = [this](const RunningApplicationInfo& app, std::function<void(bool)> done) {
            pastedInto.push_back(app.processIdentifier);
            // The attempt is already counted here: with 0 the first one works, since 1 > 0, with 2
            // the third one does, since 3 > 2, and without a value none does.
            done(pasteWorksFromAttempt && int(pastedInto.size()) > *pasteWorksFromAttempt);
        };
        services.isAccountCurrent = [this] { return accountCurrent; };
        services.frontWindowTitle = [this](const RunningApplicationInfo& app) -> std::optional<QString> {
            return app.processIdentifier == kAutoPasteFirefox.processIdentifier ? browserTitle : std::optional<QString>();
        };
        service = std::make_unique<BrowserAutoPasteService>(std::move(services));
    }

    BrowserAutoPasteResult run(const EditorDocumentExportPayload& payload, Duration within = 20s)
    {
        std::optional<BrowserAutoPasteResult> out;
        // The lambda captures nothing and takes its data as parameters, because the lambda object
        // is gone after this statement while the coroutine may still be running; parameters live
        // on in the coroutine's frame.
        auto task = [](BrowserAutoPasteService& s, EditorDocumentExportPayload p, CancellationToken t,
                       std::optional<BrowserAutoPasteResult>* out) -> QCoro::Task<void> {
            *out = co_await s.openAndPaste(kAutoPasteNewDocument, p, AutoPasteDestination::googleDocs, t);
        }(*service, payload, token, &out);
        time.advance(within);
        EXPECT_TRUE(out.has_value());
        return out.value_or(BrowserAutoPasteResult{});
    }

    test::VirtualTime time;
    test::LogCapture log;
    InMemoryClipboard clipboard;
    std::optional<RunningApplicationInfo> frontmost = kAutoPasteEditor;
    std::optional<Duration> browserComesForwardAfter = 1s;
    std::optional<int> pasteWorksFromAttempt = 0;
    bool accountCurrent = true;
    std::optional<QString> browserTitle = QStringLiteral("Untitled document - Google Docs — Mozilla Firefox");
    CancellationToken token;
    QList<QUrl> opened;
    std::vector<qint64> pastedInto;
    // Declared after the clock, the clipboard and the fields its callbacks use, so it is destroyed
    // before them.
    std::unique_ptr<BrowserAutoPasteService> service;
    const EditorDocumentExportPayload document{QStringLiteral("Minutes"), QStringLiteral("Decisions: ship {it} — soon"),
                                               QStringLiteral("<p>Decisions: ship</p>")};
};

TEST_F(BrowserAutoPasteServiceTest, TheDocumentGoesToTheClipboardAndIsPastedIntoTheBrowser)
{
    EXPECT_EQ(run(document), (BrowserAutoPasteResult{Kind::success, SupportedBrowser::firefox}));
    EXPECT_EQ(opened, QList<QUrl>{kAutoPasteNewDocument});
    EXPECT_EQ(pastedInto, std::vector<qint64>{700});
    const ClipboardSnapshot contents = clipboard.snapshot().value_or(ClipboardSnapshot{});
    ASSERT_EQ(contents.formats.size(), 3);
    EXPECT_EQ(contents.formats[0], (QPair<QString, QByteArray>{QStringLiteral("text/plain"), "Decisions: ship {it} \xe2\x80\x94 soon"}));
    EXPECT_EQ(contents.formats[1], (QPair<QString, QByteArray>{QStringLiteral("text/html"), "<p>Decisions: ship</p>"}));
    EXPECT_EQ(contents.formats[2].first, QStringLiteral("text/rtf"));
    EXPECT_TRUE(contents.formats[2].second.contains("Decisions: ship"));
}

TEST(BrowserAutoPasteRtfTest, SpecialCharactersAreEscapedAndLinesBecomeParagraphs)
{
    // A backslash or brace gets a backslash, and a line break becomes a paragraph mark. Characters
    // beyond ASCII are written as signed 16-bit UTF-16 units, each with a question mark for
    // readers without Unicode: U+1F600 is the pair D83D DE00, where 55357 - 65536 gives -10179 and
    // 56832 - 65536 gives -8704.
    EXPECT_EQ(BrowserAutoPasteService::rtfDocument(QStringLiteral("a\\b {x} \u00e9\n\U0001F600")),
              QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0 a\\\\b \\{x\\} \\u233?\\par\n\\u-10179?\\u-8704?}"));
}

TEST_F(BrowserAutoPasteServiceTest, WithoutABrowserInFrontTheDocumentStaysCopiedForTheUser)
{
    browserComesForwardAfter.reset();
    // The process is still 700, so the window title would match; the letter case of the id alone
    // rules the application out.
    frontmost = RunningApplicationInfo{QStringLiteral("FIREFOX-ESR"), QStringLiteral("Firefox"), 700};  // not an exact id
    std::optional<BrowserAutoPasteResult> out;
    auto task = [](BrowserAutoPasteService& s, EditorDocumentExportPayload p, std::optional<BrowserAutoPasteResult>* out)
        -> QCoro::Task<void> { *out = co_await s.openAndPaste(kAutoPasteNewDocument, p, AutoPasteDestination::googleDocs); }(
            *service, document, &out);
    // This stops 10 ms before the 6.8 s are over and the next step ends 10 ms after, so both an
    // early and a late result are caught.
    time.advance(6790ms);  // 2.0 s to load and 4.8 s of checks
    EXPECT_FALSE(out);
    time.advance(20ms);
    EXPECT_EQ(out, (BrowserAutoPasteResult{Kind::unsupportedBrowser, std::nullopt}));
    EXPECT_TRUE(pastedInto.empty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("Decisions: ship {it} — soon"));
}

TEST_F(BrowserAutoPasteServiceTest, ABrowserShowingAnotherPageOnlyKeepsTheCopy)
{
    // The second title is absent, as when it cannot be read. Firefox is still in front from the
    // first round, so the second one starts with the browser already there.
    for (const std::optional<QString>& title : {std::optional<QString>(QStringLiteral("Inbox - Mail — Mozilla Firefox")), std::optional<QString>()}) {
        browserTitle = title;
        pastedInto.clear();
        EXPECT_EQ(run(document).kind, Kind::unsupportedBrowser);
        EXPECT_TRUE(pastedInto.empty());
        EXPECT_EQ(clipboard.text(), QStringLiteral("Decisions: ship {it} — soon"));
    }
}

TEST_F(BrowserAutoPasteServiceTest, SevenFailedPastesEndAsFailed)
{
    pasteWorksFromAttempt.reset();
    EXPECT_EQ(run(document, 30s).kind, Kind::pasteFailed);
    EXPECT_EQ(pastedInto.size(), 7u);
    EXPECT_EQ(log.count({QStringLiteral("[BrowserAutoPaste]"), QStringLiteral("paste failed for Firefox")}), 7);

    // The third attempt works: after pauses of 0.55 and 0.9 s.
    pastedInto.clear();
    // The attempts are counted by pastedInto, so without the clear the seven old entries would
    // make the very first paste succeed.
    pasteWorksFromAttempt = 2;
    EXPECT_EQ(run(document, 30s).kind, Kind::success);
    EXPECT_EQ(pastedInto.size(), 3u);
}

TEST_F(BrowserAutoPasteServiceTest, NothingIsPastedAfterACancelOrForAnotherAccount)
{
    // Both changes fall within the 2 s given to loading, at 0.5 s here and at 1.5 s below, so a
    // check made only at the start would miss them.
    time.scheduler().schedule(500ms, [this] { token.cancel(); });
    EXPECT_EQ(run(document).kind, Kind::pasteFailed);
    EXPECT_TRUE(pastedInto.empty());

    // A new token, or the second run could fail because of the first one's cancel and prove
    // nothing about the account.
    token = CancellationToken();
    time.scheduler().schedule(1500ms, [this] { accountCurrent = false; });
    EXPECT_EQ(run(document).kind, Kind::pasteFailed);
    EXPECT_TRUE(pastedInto.empty());
}

TEST_F(BrowserAutoPasteServiceTest, ABlankDocumentTouchesNothing)
{
    // White space in place of text counts as blank, and this must be found before the page is
    // opened or the clipboard written.
    EXPECT_EQ(run(EditorDocumentExportPayload(QStringLiteral("T"), QStringLiteral("  "), std::nullopt, QStringLiteral(" \n"))).kind,
              Kind::pasteFailed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(clipboard.text(), QStringLiteral("the user's own copy"));
}

}  // namespace
}  // namespace ploxen
