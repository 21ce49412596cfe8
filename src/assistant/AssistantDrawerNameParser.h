#pragma once

// The notes drawer a request names ("move this note to my Work drawer", "summarize the Groceries
// category", "put it in category Reisen 2025 please"): a known drawer first, in the case of the
// known list, whatever the case and accents of the request; else the name after "drawer" or
// "category" at the end of the text, as the user typed it, without courtesy words.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::AssistantDrawerNameParser {

std::optional<QString> parse(const QString& text, const QStringList& knownDrawers);
// The built-in sections' titles in their order, then the custom categories as stored.
QStringList knownDrawers(const QStringList& customCategories);
// Same name, whatever the case and accents and the white space around it.
bool namesMatch(const QString& a, const QString& b);

}  // namespace ploxen::AssistantDrawerNameParser
