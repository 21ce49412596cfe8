#pragma once

// What the summary workspace window and its page exchange: the document as the page sees it, the
// one script that hands it over, and the messages the page posts back. Nothing else crosses.

#include "research/SummaryWorkspaceDocument.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace ploxen {

struct SummaryWorkspaceActionButtonConfig {
    QString id;
    QString label;
    bool emphasized = false;

    friend bool operator==(const SummaryWorkspaceActionButtonConfig&, const SummaryWorkspaceActionButtonConfig&) = default;
};

struct SummaryWorkspaceSourcePayload {
    QString title;
    std::optional<QString> detail;
    std::optional<QString> url;

    friend bool operator==(const SummaryWorkspaceSourcePayload&, const SummaryWorkspaceSourcePayload&) = default;
};

struct SummaryWorkspaceDocumentPayload {
    QString id;
    QString kind;
    QString title;
    QString metaLine;
    QString markdown;
    std::optional<QString> primaryAction;
    QList<SummaryWorkspaceActionButtonConfig> actions;
    QList<SummaryWorkspaceSourcePayload> sources;

    friend bool operator==(const SummaryWorkspaceDocumentPayload&, const SummaryWorkspaceDocumentPayload&) = default;
};

SummaryWorkspaceDocumentPayload makeDocumentPayload(const SummaryWorkspaceDocument& document);

// {"document": {...}} with the keys in their declared order; absent optionals are left out.
QByteArray presentationPayloadJson(const SummaryWorkspaceDocumentPayload& document);

// The script that calls the page's applyPayload with the document; it does nothing while the page
// has not defined it yet.
QString presentationScript(const SummaryWorkspaceDocumentPayload& document);

// Messages from the page.
struct SummaryWorkspaceReadyMessage {};
struct SummaryWorkspaceActionMessage {
    EditorDocumentAction action;
    // The page's own export fields; each absent when missing or not a string. No object at all
    // leaves every field absent.
    std::optional<QString> title;
    std::optional<QString> plainText;
    std::optional<QString> html;
    std::optional<QString> markdownText;
};
struct SummaryWorkspaceOpenURLMessage {
    QString url;
};
using SummaryWorkspacePageMessage =
    std::variant<SummaryWorkspaceReadyMessage, SummaryWorkspaceActionMessage, SummaryWorkspaceOpenURLMessage>;

// A body that is no object, lacks a known "type" or what that type needs reads as none.
std::optional<SummaryWorkspacePageMessage> parsePageMessage(const QJsonValue& body);

}  // namespace ploxen
