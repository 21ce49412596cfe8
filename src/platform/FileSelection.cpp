#include "platform/FileSelection.h"

#include "platform/Clipboard.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace ploxen {

namespace {

const QString kUriListFormat = QStringLiteral("text/uri-list");

// Whole-word, caseless: "notes" is not found inside "footnotes".
bool containsWord(const QString& text, const QString& word)
{
    if (word.trimmed().isEmpty())
        return false;
    const QRegularExpression pattern(QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(word)),
                                     QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

}  // namespace

QStringList localPathsOfUriList(const QByteArray& uriList)
{
    QStringList paths;
    for (const QByteArray& rawLine : uriList.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            continue;
        // Not toLocalFile(): it turns "file://localhost/x" into the network name "//localhost/x".
        const QString path = url.path(QUrl::FullyDecoded);
        if (QFileInfo(path).isAbsolute() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

bool questionPointsAtFiles(const QString& question, const QStringList& paths)
{
    static const std::array<QString, 13> kPointingWords{
        QStringLiteral("this"),   QStringLiteral("these"),     QStringLiteral("those"),  QStringLiteral("that"),
        QStringLiteral("selected"), QStringLiteral("selection"), QStringLiteral("copied"), QStringLiteral("picked"),
        QStringLiteral("highlighted"), QStringLiteral("grabbed"), QStringLiteral("them"), QStringLiteral("it"),
        QStringLiteral("file manager")};
    for (const QString& word : kPointingWords)
        if (containsWord(question, word))
            return true;
    // The copy or the pick asked after ("what did I copy", "which files have I just selected"),
    // or the file manager by its name ("what's in Thunar's selection").
    static const QRegularExpression askedAfter(
        QStringLiteral("\\b(?:did|have|had)\\s+(?:i|we)\\s+(?:just\\s+|already\\s+)?(?:copy|select|pick|highlight|grab)\\b"
                       "|\\b(?:thunar|nautilus|dolphin|nemo|caja|pcmanfm)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (askedAfter.match(question).hasMatch())
        return true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (containsWord(question, info.fileName()) || containsWord(question, info.completeBaseName()))
            return true;
    }
    return false;
}

ClipboardFileSelection::ClipboardFileSelection(Clipboard& clipboard, const Clock& clock)
    : clipboard_(clipboard), clock_(clock), seenChangeCount_(clipboard.changeCount())
{
}

namespace {

QStringList localPathsOf(const std::optional<ClipboardSnapshot>& snapshot)
{
    if (snapshot)
        for (const auto& [format, bytes] : snapshot->formats)
            if (format == kUriListFormat)
                return localPathsOfUriList(bytes);
    return {};
}

}  // namespace

FileSelection::Reading ClipboardFileSelection::read(const QString& question) const
{
    if (unreadChangeAt_) {
        // A copy was seen whose contents have not come (the file manager is slow to answer on a
        // busy machine, or did not answer in time): they are read now, dated by the copy.
        if (clock_.now() - *unreadChangeAt_ > freshness)
            return {};
        const std::optional<ClipboardSnapshot> contents = clipboard_.snapshot();
        if (!contents) {
            // Not the same as nothing copied: a question that points at files hears why it gets none.
            return {{}, questionPointsAtFiles(question, {})};
        }
        const QStringList paths = localPathsOf(contents);
        if (paths.isEmpty())
            return {};
        const SteadyTime copiedAt = paths == paths_ && copiedAt_ ? *copiedAt_ : *unreadChangeAt_;
        if (clock_.now() - copiedAt > freshness)
            return {};
        return {questionPointsAtFiles(question, paths) ? paths : QStringList()};
    }
    if (paths_.isEmpty() || !copiedAt_ || clipboard_.changeCount() != seenChangeCount_)
        return {};
    if (clock_.now() - *copiedAt_ > freshness)
        return {};
    return {questionPointsAtFiles(question, paths_) ? paths_ : QStringList()};
}

void ClipboardFileSelection::noteClipboardChange()
{
    const quint64 change = ++changesSeen_;
    unreadChangeAt_ = clock_.now();
    readChange(change, Clipboard::readLimit);
}

void ClipboardFileSelection::readChange(quint64 change, Duration limit)
{
    std::weak_ptr<bool> alive = alive_;
    clipboard_.read(limit, [this, alive, change, limit](std::optional<ClipboardSnapshot> snapshot) {
        if (alive.expired())
            return;
        // Taken when the contents arrive: the clipboard's own count may move on the same signal
        // after this was called. A change after the read calls this again.
        seenChangeCount_ = clipboard_.changeCount();
        if (change != changesSeen_)
            return;
        if (!snapshot) {
            // The file manager is slow rather than gone, mostly: it is asked again, given twice as
            // long, while the copy is still the latest and fresh. Meanwhile a question reads it
            // itself.
            const Duration longer = limit * 2;
            if (longer <= longestWait && unreadChangeAt_ && clock_.now() - *unreadChangeAt_ <= freshness)
                readChange(change, longer);
            return;
        }
        // Dated by when the copy was seen, however long its contents took.
        const SteadyTime seenAt = unreadChangeAt_.value_or(clock_.now());
        unreadChangeAt_.reset();
        const QStringList paths = localPathsOf(snapshot);
        if (paths.isEmpty()) {
            paths_.clear();
            copiedAt_.reset();
            return;
        }
        if (paths != paths_ || !copiedAt_)
            copiedAt_ = seenAt;
        paths_ = paths;
    });
}

void ClipboardFileSelection::watchApplicationClipboard()
{
    if (auto* clipboard = QGuiApplication::clipboard()) {
        std::weak_ptr<bool> alive = alive_;
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [this, alive] {
            if (!alive.expired())
                noteClipboardChange();
        });
    }
}

}  // namespace ploxen
