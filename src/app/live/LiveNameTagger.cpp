#include "app/live/LiveNameTagger.h"

#include "platform/Log.h"
#include "settings/PersonalDictionaryStore.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>

namespace ploxen {

struct LiveNameTagger::Loading {
    std::atomic<bool> settled = false;
};

namespace {

std::shared_ptr<const WordListNameTagger::Names> userNamesOf(const QStringList& dictionary)
{
    return std::make_shared<const WordListNameTagger::Names>(WordListNameTagger::namesFromWrittenForms(dictionary));
}

}  // namespace

LiveNameTagger::LiveNameTagger(PersonalDictionaryStore& dictionary, WordListNameTagger::WordListFiles files)
    : dictionary_(dictionary), tagger_(std::make_shared<WordListNameTagger>()), loading_(std::make_shared<Loading>())
{
    tagger_->setUserNames(userNamesOf(dictionary_.personalDictionary.get()));
    // Observers hear the new words of every assignment and of an account's load.
    dictionaryObserver_ = dictionary_.personalDictionary.observe(
        [tagger = tagger_](const QStringList& words) { tagger->setUserNames(userNamesOf(words)); });
    // About a fifth of a second of reading and hashing: never on the main thread.
    QThreadPool::globalInstance()->start([tagger = tagger_, loading = loading_, files = std::move(files)] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        const auto started = std::chrono::steady_clock::now();
        const auto lexicon = WordListNameTagger::lexiconFromWordLists(files);
        const qint64 elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        if (lexicon.ok()) {
            tagger->setLexicon(lexicon.value());
            LogLine("[NameTagger]", QStringLiteral("📚"))
                .text(QStringLiteral("Word lists loaded"))
                .kv(QStringLiteral("names"), static_cast<qint64>(lexicon.value()->names().size()))
                .kv(QStringLiteral("durationMs"), elapsedMs);
        } else {
            LogLine("[NameTagger]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Word lists unavailable; only the dictionary's and well-known names are capitalised"))
                .kv(QStringLiteral("reason"), lexicon.error());
        }
        loading->settled = true;
    });
}

LiveNameTagger::~LiveNameTagger()
{
    dictionary_.personalDictionary.removeObserver(dictionaryObserver_);
}

bool LiveNameTagger::wordListsSettled() const
{
    return loading_->settled;
}

}  // namespace ploxen
