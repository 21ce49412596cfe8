#include "delivery/LastInsertionTracker.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace ploxen {

namespace {

// The characters of `text`, each as its own string.
std::vector<QString> lastInsertionCharacters(const QString& text)
{
    std::vector<QString> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() > 0) {
        characters.push_back(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    if (start < text.size())
        characters.push_back(text.mid(start));
    return characters;
}

bool isLastInsertionSpace(const QString& character)
{
    // "\r\n" is one character; its base decides, as for any other cluster.
    return !character.isEmpty() && QChar::isSpace(character.toUcs4().constFirst());
}

bool isSentenceTerminator(const QString& character)
{
    return character == QLatin1String(".") || character == QLatin1String("!") || character == QLatin1String("?");
}

int capped(std::size_t count) { return int(std::min<std::size_t>(count, LastInsertionTracker::maxDeletableCharacters)); }

}  // namespace

LastInsertionTracker::LastInsertionTracker(const Clock& clock) : clock_(clock) {}

void LastInsertionTracker::recordInsertion(const QString& text, const std::optional<RunningApplicationInfo>& application)
{
    if (text.isEmpty())
        return;
    lastText_ = text;
    lastUpdatedAt_ = clock_.wallNow();
    lastApplication_ = application;
}

void LastInsertionTracker::clear()
{
    lastText_.reset();
    lastUpdatedAt_.reset();
    lastApplication_.reset();
}

void LastInsertionTracker::noteErased(int count)
{
    if (!lastText_ || count < 1)
        return;
    std::vector<QString> characters = lastInsertionCharacters(*lastText_);
    if (std::size_t(count) >= characters.size()) {
        clear();
        return;
    }
    characters.resize(characters.size() - std::size_t(count));
    QString rest;
    for (const QString& character : characters)
        rest += character;
    lastText_ = rest;
}

int LastInsertionTracker::deletionCountForLastInsertion() const
{
    if (!lastText_)
        return 0;
    return capped(lastInsertionCharacters(*lastText_).size());
}

int LastInsertionTracker::deletionCountForLastWord() const { return deletionCountForLastWords(1); }

int LastInsertionTracker::deletionCountForLastWords(int words) const
{
    if (!lastText_ || lastText_->isEmpty())
        return 0;
    const std::vector<QString> characters = lastInsertionCharacters(*lastText_);
    // Each word is taken as the last word of what the words after it left, so a repeated
    // "delete the last word" and one "delete the last three words" erase the same.
    std::size_t left = characters.size();
    for (int i = 0; i < std::max(words, 1) && left > 0; ++i) {
        std::size_t trailing = 0;
        while (trailing < left && isLastInsertionSpace(characters[left - 1 - trailing]))
            ++trailing;
        std::size_t word = 0;
        while (trailing + word < left && !isLastInsertionSpace(characters[left - 1 - trailing - word]))
            ++word;
        // A word at the start, or only white space: the rest goes; otherwise exactly one of the
        // spaces in front of the word goes with it.
        left = trailing + word >= left ? 0 : left - (trailing + word + 1);
    }
    return capped(characters.size() - left);
}

int LastInsertionTracker::deletionCountForLastSentence() const
{
    if (!lastText_ || lastText_->isEmpty())
        return 0;
    const std::vector<QString> characters = lastInsertionCharacters(*lastText_);
    std::size_t begin = 0;
    std::size_t end = characters.size();
    while (begin < end && isLastInsertionSpace(characters[begin]))
        ++begin;
    while (end > begin && isLastInsertionSpace(characters[end - 1]))
        --end;
    if (begin == end)
        return 0;
    std::vector<std::size_t> terminators;
    for (std::size_t i = begin; i < end; ++i) {
        if (isSentenceTerminator(characters[i]))
            terminators.push_back(i);
    }
    if (terminators.size() < 2)
        return capped(characters.size());
    std::size_t start = terminators[terminators.size() - 2] + 1;
    while (start < end && isLastInsertionSpace(characters[start]))
        ++start;
    return capped(end - start);
}

int LastInsertionTracker::deletionCountForErasingLastSentence() const
{
    const int sentence = deletionCountForLastSentence();
    if (sentence == 0 || sentence >= deletionCountForLastInsertion())
        return sentence;
    const std::vector<QString> characters = lastInsertionCharacters(*lastText_);
    std::size_t end = characters.size();
    std::size_t trailing = 0;
    while (end > 0 && isLastInsertionSpace(characters[end - 1])) {
        --end;
        ++trailing;
    }
    // The sentence ends where the trailing blanks begin; the blanks before it reach back to the
    // sentence before.
    std::size_t start = end - std::size_t(sentence);
    while (start > 0 && isLastInsertionSpace(characters[start - 1]))
        --start;
    return capped(trailing + (end - start));
}

}  // namespace ploxen
