#pragma once

// What the user typed into a page of the main window and has not sent or saved yet: a page and its
// model are made anew on every entry, so each model keeps its drafts here, under keys of its own,
// and takes them back when it is made again. The main window holds one for as long as it lives,
// and forgets them all when the account changes. Main thread only.
//
// Only the models of what the window shows keep drafts (a page's model, a layer's, and the models
// they own): the model of a page just left, alive while its page fades out, changes nothing.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace ploxen {

class PageDrafts {
public:
    QVariant value(const QString& key) const { return drafts_.value(key); }
    QString text(const QString& key) const { return drafts_.value(key).toString(); }
    // From `model`: a value that holds nothing (no value, an empty text, list or map) drops the
    // draft. Ignored from a model of what the window no longer shows.
    void keep(const QObject* model, const QString& key, const QVariant& value);
    void drop(const QObject* model, const QString& key) { keep(model, key, QVariant()); }
    void clear() { drafts_.clear(); }
    bool isEmpty() const { return drafts_.isEmpty(); }

    // The models of what the window shows now; before the first call, every model's drafts count.
    void setShownModels(const QList<QPointer<QObject>>& models)
    {
        shown_ = models;
        shownKnown_ = true;
    }

private:
    bool isShown(const QObject* model) const;

    QHash<QString, QVariant> drafts_;
    QList<QPointer<QObject>> shown_;
    bool shownKnown_ = false;
};

}  // namespace ploxen
