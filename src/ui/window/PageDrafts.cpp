/*
 * Stores a draft or removes it, depending on who sends it and whether the value holds anything, so
 * an empty value never takes up a key.
 */
#include "ui/window/PageDrafts.h"

#include <QVariantList>
#include <QVariantMap>

namespace ploxen {

namespace {

bool holdsNothing(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QVariantMap:
        return value.toMap().isEmpty();
    case QMetaType::QVariantList:
        return value.toList().isEmpty();
    default:
        return false;
    }
}

}  // namespace

bool PageDrafts::isShown(const QObject* model) const
{
    if (!shownKnown_)
        return true;
    // Climbs from the model through its parents, so an object owned by a shown page's model passes
    // too. A shown model since destroyed reads as null and is skipped.
    for (const QObject* owner = model; owner; owner = owner->parent()) {
        for (const QPointer<QObject>& shown : shown_) {
            if (shown && shown.data() == owner)
                return true;
        }
    }
    return false;
}

void PageDrafts::keep(const QObject* model, const QString& key, const QVariant& value)
{
    if (!isShown(model))
        return;
    if (holdsNothing(value))
        drafts_.remove(key);
    else
        drafts_.insert(key, value);
}

}  // namespace ploxen
