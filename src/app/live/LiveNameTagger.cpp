#include "app/live/LiveNameTagger.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "settings/PersonalDictionaryStore.h"

#include <QThread>
#include <QThreadPool>

#include <chrono>

namespace ploxen {

// Main thread only; a read in the background hands its lists back here.
struct LiveNameTagger::State {
    WordListNameTagger::WordListFiles files;
    std::shared_ptr<WordListNameTagger> tagger;
    // As last read: with the everyday words, or the names alone once those were let go.
    std::shared_ptr<const WordListNameTagger::Lexicon> lists;
    bool listsUnreadable = false;
    bool reading = false;
    bool settled = false;
    // The dictionary's words, and those the last judgement with the everyday words took.
    QStringList words;
    QStringList accepted;

    static bool isOneWord(const QString& form) { return !form.trimmed().contains(u' '); }

    // The user's names as the tagger is to have them, with what is held now.
    void judge(const std::shared_ptr<State>& self)
    {
        if (lists && lists->hasEverydayWords()) {
            accepted.clear();
            for (const QString& form : words) {
                if (!isOneWord(form) || !lists->isEverydayWord(form.trimmed().toLower()))
                    accepted << form;
            }
            tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(WordListNameTagger::namesFromWrittenForms(accepted)));
            return;
        }
        if (!lists || listsUnreadable) {
            // Nothing tells an everyday word: the user's names all count.
            tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(WordListNameTagger::namesFromWrittenForms(words)));
            return;
        }
        // The everyday words were let go: the names judged before stay, and the new ones wait for
        // the lists to be read again.
        QStringList judgedBefore;
        bool unjudged = false;
        for (const QString& form : words) {
            if (!isOneWord(form) || accepted.contains(form))
                judgedBefore << form;
            else
                unjudged = true;
        }
        tagger->setUserNames(std::make_shared<const WordListNameTagger::Names>(WordListNameTagger::namesFromWrittenForms(judgedBefore)));
        if (unjudged)
            read(self);
    }

    static void read(const std::shared_ptr<State>& self)
    {
        if (self->reading)
            return;
        self->reading = true;
        const bool again = self->lists != nullptr;
        // About a tenth of a second of reading and hashing: never on the main thread.
        QThreadPool::globalInstance()->start([weak = std::weak_ptr<State>(self), files = self->files, again] {
            QThread::currentThread()->setPriority(QThread::LowPriority);
            const auto started = std::chrono::steady_clock::now();
            auto lexicon = WordListNameTagger::lexiconFromWordLists(files);
            const qint64 elapsedMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
            postToMainThread([weak, lexicon = std::move(lexicon), elapsedMs, again] {
                const std::shared_ptr<State> state = weak.lock();
                if (!state)
                    return;
                state->reading = false;
                if (lexicon.ok()) {
                    state->lists = lexicon.value();
                    state->listsUnreadable = false;
                    state->tagger->setLexicon(state->lists);
                    LogLine("[NameTagger]", QStringLiteral("📚"))
                        .text(again ? QStringLiteral("Word lists read again to judge the dictionary's new words")
                                    : QStringLiteral("Word lists loaded"))
                        .kv(QStringLiteral("names"), static_cast<qint64>(state->lists->nameCount()))
                        .kv(QStringLiteral("durationMs"), elapsedMs);
                } else {
                    state->listsUnreadable = true;
                    LogLine("[NameTagger]", QStringLiteral("⚠️"), LogLevel::Warning)
                        .text(QStringLiteral("Word lists unavailable; only the dictionary's and well-known names are capitalised"))
                        .kv(QStringLiteral("reason"), lexicon.error());
                }
                state->settled = true;
                state->judge(state);
            });
        });
    }
};

LiveNameTagger::LiveNameTagger(PersonalDictionaryStore& dictionary, WordListNameTagger::WordListFiles files)
    : dictionary_(dictionary), tagger_(std::make_shared<WordListNameTagger>()), state_(std::make_shared<State>())
{
    state_->files = std::move(files);
    state_->tagger = tagger_;
    followDictionary(dictionary_.personalDictionary.get());
    // Observers hear the new words of every assignment and of an account's load.
    dictionaryObserver_ = dictionary_.personalDictionary.observe(
        [state = std::weak_ptr<State>(state_)](const QStringList& words) {
            if (const std::shared_ptr<State> held = state.lock()) {
                held->words = words;
                held->judge(held);
            }
        });
    readWordLists();
}

LiveNameTagger::~LiveNameTagger()
{
    dictionary_.personalDictionary.removeObserver(dictionaryObserver_);
}

bool LiveNameTagger::wordListsSettled() const
{
    return state_->settled;
}

bool LiveNameTagger::holdsEverydayWords() const
{
    return state_->lists && state_->lists->hasEverydayWords();
}

bool LiveNameTagger::letGoOfEverydayWords()
{
    assertMainThread("LiveNameTagger::letGoOfEverydayWords");
    if (!holdsEverydayWords() || state_->reading)
        return false;
    state_->lists = state_->lists->namesOnly();
    tagger_->setLexicon(state_->lists);
    LogLine("[NameTagger]", QStringLiteral("🧹")).text(QStringLiteral("Everyday words let go at rest; the names stay"));
    return true;
}

void LiveNameTagger::followDictionary(const QStringList& words)
{
    state_->words = words;
    state_->judge(state_);
}

void LiveNameTagger::readWordLists()
{
    State::read(state_);
}

}  // namespace ploxen
