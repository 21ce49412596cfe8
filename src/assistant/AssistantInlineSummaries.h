#pragma once

// A text pasted into the chat with a request to summarise it ("summarize this: …", "fasse
// zusammen" and the text on the next line): the request test, the on-device model's summary of
// exactly that text, and the extractive fallback (the best sentences of the text itself) when the
// model fails, answers nothing or runs too long.

#include "assistant/AssistantMemoryStore.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::AssistantInlineSummaries {

struct Request {
    QString text;            // trimmed, at least 18 words
    int sentenceTarget = 3;  // 2 or 3
};

std::optional<Request> parsedRequest(const QString& userText);
// The chosen sentences in text order, without end marks; possibly none.
QStringList extractiveSentences(const QString& text, int count);
// Never fails: the model's summary within its limit, else the extractive one, else a fixed text.
QCoro::Task<QString> summarize(AssistantMemoryStore::LocalModel model, QString text, int sentenceTarget);

}  // namespace ploxen::AssistantInlineSummaries
