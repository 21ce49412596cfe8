#include "text/CodeSwitchingDetector.h"

#include "text/TextTools.h"

#include <QSet>
#include <QStringList>

namespace ploxen::CodeSwitchingDetector {

namespace {

const QSet<QString>& commonEnglishInGerman()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"app", "apps", "software", "hardware", "code", "coding", "bug", "bugs", "feature", "features", "release",
              "releases", "update", "updates", "download", "downloads", "upload", "uploads", "link", "links", "file", "files",
              "folder", "folders", "cloud", "server", "servers", "website", "websites", "browser", "login", "logout",
              "password", "username", "email", "emails", "mail", "mails", "spam", "wifi", "bluetooth", "streaming", "podcast",
              "podcasts", "commit", "commits", "push", "pull", "merge", "branch", "branches", "deploy", "deployment", "review",
              "reviews", "sprint", "sprints", "backlog", "ticket", "tickets", "issue", "issues", "debug", "frontend", "backend",
              "fullstack", "api", "apis", "sdk", "meeting", "meetings", "call", "calls", "deadline", "deadlines", "feedback",
              "workflow", "workflows", "team", "teams", "manager", "managers", "client", "clients", "user", "users", "admin",
              "admins", "boss", "project", "projects", "task", "tasks", "report", "reports", "presentation", "presentations",
              "brainstorming", "briefing", "debriefing", "onboarding", "cool", "nice", "awesome", "crazy", "weird", "busy",
              "ready", "okay", "ok", "sorry", "thanks", "please", "sure", "fine", "like", "likes", "post", "posts", "share",
              "shares", "follow", "follower", "followers", "chat", "chats", "message", "messages", "story", "stories",
              "status", "online", "offline", "cancelled", "canceled", "approved", "requested", "uploaded", "downloaded",
              "linked", "shared", "posted", "liked", "followed", "updated", "merged", "deployed", "reviewed", "fixed"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

const QSet<QString>& germanArticles()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"der",    "die",    "das",    "den",    "dem",    "des",   "ein",    "eine",   "einen",
                                 "einem",  "eines",  "kein",   "keine",  "keinen", "keinem", "keines", "mein",  "meine",
                                 "meinen", "meinem", "meines", "dein",   "deine",  "deinen", "deinem", "deines", "sein",
                                 "seine",  "seinen", "seinem", "seines", "ihr",    "ihre",   "ihren",  "ihrem", "ihres",
                                 "unser",  "unsere", "unseren", "unserem", "unseres"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Space separators and the tab cut words; line breaks do not.
bool isWordSeparator(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

struct PunctuationSplit {
    QString prefix;
    QString core;
    QString suffix;
};

// Single-code-point punctuation characters at either end, by user-perceived character.
PunctuationSplit extractPunctuation(const QString& word)
{
    const QStringList characters = TextTools::graphemes(word);
    auto isPunctuationCharacter = [](const QString& character) {
        const char32_t c = TextTools::firstCodePoint(character);
        const qsizetype width = QChar::requiresSurrogates(c) ? 2 : 1;
        return character.size() == width && TextTools::isPunctuation(c);
    };
    qsizetype start = 0;
    qsizetype end = characters.size();
    while (start < end && isPunctuationCharacter(characters[start]))
        ++start;
    while (end > start && isPunctuationCharacter(characters[end - 1]))
        --end;
    return {characters.mid(0, start).join(QString()), characters.mid(start, end - start).join(QString()),
            characters.mid(end).join(QString())};
}

QString capitalized(const QString& core)
{
    return TextTools::withUppercasedFirst(core.toLower());
}

}  // namespace

QString preserveCodeSwitching(const QString& text, const QString& primaryLanguage)
{
    if (primaryLanguage != QLatin1String("de") && primaryLanguage != QLatin1String("auto"))
        return text;
    QStringList emitted;
    qsizetype start = 0;
    auto handleWord = [&](const QString& word) {
        if (word.isEmpty())
            return;
        const PunctuationSplit split = extractPunctuation(word);
        const QString lowerCore = split.core.toLower();
        if (commonEnglishInGerman().contains(lowerCore)) {
            emitted << split.prefix + lowerCore + split.suffix;
            return;
        }
        if (!emitted.isEmpty() && germanArticles().contains(TextTools::trimmedOfPunctuation(emitted.last().toLower()))) {
            emitted << split.prefix + capitalized(split.core) + split.suffix;
            return;
        }
        emitted << word;
    };
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isWordSeparator(text.at(i))) {
            handleWord(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return emitted.join(QLatin1Char(' '));
}

}  // namespace ploxen::CodeSwitchingDetector
