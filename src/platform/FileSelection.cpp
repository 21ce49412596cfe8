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
const QString kGnomeCopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");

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

std::optional<QStringList> copiedFilesOf(const ClipboardSnapshot& contents)
{
    for (const QString& form : {kUriListFormat, kGnomeCopiedFilesFormat}) {
        for (const auto& [format, bytes] : contents.formats) {
            if (format != form)
                continue;
            if (form == kUriListFormat)
                return localPathsOfUriList(bytes);
            QList<QByteArray> lines = bytes.split('\n');
            const QByteArray operation = lines.isEmpty() ? QByteArray() : lines.constFirst().trimmed();
            if (operation == "copy" || operation == "cut")
                lines.removeFirst();
            return localPathsOfUriList(lines.join('\n'));
        }
    }
    if (contents.unreadFormats.contains(kUriListFormat) || contents.unreadFormats.contains(kGnomeCopiedFilesFormat))
        return std::nullopt;
    return QStringList();
}

FileSelection::Reading ClipboardFileSelection::read(const QString& question) const
{
    if (unreadChangeAt_) {
        // A copy was seen whose contents have not come (the file manager is slow to answer on a
        // busy machine, or did not answer in time): they are read now, dated by the copy.
        if (clock_.now() - *unreadChangeAt_ > freshness)
            return {};
        return readNow(question, *unreadChangeAt_);
    }
    if (paths_.isEmpty() || !copiedAt_)
        return {};
    if (clipboard_.changeCount() != seenChangeCount_) {
        // Counted since the files came, with no change told: read again, the files may be the same.
        return readNow(question, std::nullopt);
    }
    if (clock_.now() - *copiedAt_ > freshness)
        return {};
    return {questionPointsAtFiles(question, paths_) ? paths_ : QStringList()};
}

FileSelection::Reading ClipboardFileSelection::readNow(const QString& question, std::optional<SteadyTime> changedAt) const
{
    const quint64 count = clipboard_.changeCount();
    const std::optional<ClipboardSnapshot> contents = clipboard_.snapshot();
    const std::optional<QStringList> paths = contents ? copiedFilesOf(*contents) : std::nullopt;
    if (!paths) {
        // Not the same as nothing copied: a question that points at files hears why it gets none.
        return {{}, questionPointsAtFiles(question, changedAt ? QStringList() : paths_)};
    }
    if (paths->isEmpty())
        return {};
    const bool sameFiles = *paths == paths_ && copiedAt_;
    if (sameFiles && !changedAt)
        seenChangeCount_ = count;
    const std::optional<SteadyTime> copiedAt = sameFiles ? copiedAt_ : changedAt;
    if (!copiedAt || clock_.now() - *copiedAt > freshness)
        return {};
    return {questionPointsAtFiles(question, *paths) ? *paths : QStringList()};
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
        // Taken when the contents arrive. Contents that come at once, on the signal that told of
        // the change, come before the count takes it: `read` then finds the count moved and reads
        // them again. A change after the read calls this again.
        seenChangeCount_ = clipboard_.changeCount();
        if (change != changesSeen_)
            return;
        const std::optional<QStringList> paths = snapshot ? copiedFilesOf(*snapshot) : std::nullopt;
        if (!paths) {
            // The file manager is slow rather than gone, mostly, or did not give its list of files
            // this time: it is asked again, given twice as long, while the copy is still the latest
            // and fresh. Meanwhile a question reads it itself.
            const Duration longer = limit * 2;
            if (longer <= longestWait && unreadChangeAt_ && clock_.now() - *unreadChangeAt_ <= freshness)
                readChange(change, longer);
            return;
        }
        // Dated by when the copy was seen, however long its contents took.
        const SteadyTime seenAt = unreadChangeAt_.value_or(clock_.now());
        unreadChangeAt_.reset();
        if (paths->isEmpty()) {
            paths_.clear();
            copiedAt_.reset();
            return;
        }
        if (*paths != paths_ || !copiedAt_)
            copiedAt_ = seenAt;
        paths_ = *paths;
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
