#include "ui/assistant/AssistantComposerModel.h"

#include "delivery/PasteboardContentPolicy.h"
#include "platform/Clipboard.h"
#include "ui/assistant/AssistantComposerLayout.h"
#include "ui/input/PloxenTextInputBridge.h"

#include <QVariant>
#include <QVariantMap>

namespace ploxen {

namespace {

// The same rows, whatever their ids: parsing names every item afresh.
bool sameChecklistRows(const QList<ChecklistComposerItem>& a, const QList<ChecklistComposerItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].isDone != b[i].isDone)
            return false;
    }
    return true;
}

QVariantMap composerActionRow(AssistantInlineAction action)
{
    return {{QStringLiteral("action"), AssistantComposerDraft::inlineActionName(action)},
            {QStringLiteral("title"), AssistantComposerDraft::inlineActionTitle(action)},
            {QStringLiteral("icon"), AssistantComposerDraft::inlineActionIcon(action)}};
}

}  // namespace

AssistantComposerModel::AssistantComposerModel(Services services, QObject* parent) : QObject(parent), s_(std::move(services))
{
    inputChanged();
}

bool AssistantComposerModel::isChecklistDrafting() const
{
    return AssistantComposerDraft::isChecklistDrafting(s_.inputText());
}

QVariantList AssistantComposerModel::checklistRows() const
{
    QVariantList rows;
    for (const ChecklistComposerItem& item : draft_)
        rows.append(QVariantMap{{QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("text"), item.text},
                                {QStringLiteral("isDone"), item.isDone}});
    return rows;
}

QVariantList AssistantComposerModel::templateTokens() const
{
    QVariantList tokens;
    for (AssistantInlineAction action : AssistantComposerDraft::composerTemplateTokens(s_.inputText()))
        tokens.append(composerActionRow(action));
    return tokens;
}

QVariantList AssistantComposerModel::quickActions() const
{
    QVariantList chips;
    for (AssistantInlineAction action : AssistantComposerDraft::allInlineActions())
        chips.append(composerActionRow(action));
    return chips;
}

QString AssistantComposerModel::placeholder() const
{
    return isChecklistDrafting() ? QStringLiteral("Add a title or note for this checklist...")
                                 : QStringLiteral("Ask Ploxen anything about your notes, dictations, meetings, or research…");
}

bool AssistantComposerModel::hidesPlaceholder(bool focused, const QString& text) const
{
    return AssistantComposerLayout::shouldHidePlaceholder(focused, text);
}

double AssistantComposerModel::measuredHeight(double contentHeight, double lineHeight) const
{
    return AssistantComposerLayout::clampedMeasuredHeight(contentHeight, lineHeight);
}

void AssistantComposerModel::setFieldText(const QString& text)
{
    if (fieldText_ == text)
        return;
    fieldText_ = text;
    Q_EMIT fieldTextChanged();
}

void AssistantComposerModel::inputChanged()
{
    const QString input = s_.inputText();
    const bool drafting = AssistantComposerDraft::isChecklistDrafting(input);
    bool rowsChanged = false;
    if (!drafting) {
        rowsChanged = !draft_.isEmpty();
        draft_.clear();
    } else if (const QList<ChecklistComposerItem> parsed = AssistantComposerDraft::parseChecklistDraft(input); !sameChecklistRows(parsed, draft_)) {
        draft_ = parsed.isEmpty() ? QList<ChecklistComposerItem>{ChecklistComposerItem{}} : parsed;
        rowsChanged = true;
    }
    // Typed text stays as typed while the field's lines only went into the input trimmed; when
    // the draft starts or ends, or typed item lines moved into the card, the field shows anew.
    const bool keepTyped = writingFromField_ && drafting == wasDrafting_ && AssistantComposerDraft::parseChecklistDraft(fieldText_).isEmpty();
    if (!keepTyped)
        setFieldText(drafting ? AssistantComposerDraft::checklistPrefixText(input) : input);
    wasDrafting_ = drafting;
    Q_EMIT checklistChanged();
    if (rowsChanged && !editingRow_)
        Q_EMIT checklistRowsChanged();
}

void AssistantComposerModel::applyTemplate(const QString& action)
{
    const std::optional<AssistantInlineAction> found = AssistantComposerDraft::inlineActionNamed(action);
    if (!found)
        return;
    const AssistantComposerTemplate payload = AssistantComposerDraft::templatePayload(*found, s_.inputText());
    s_.setInputText(payload.text);
    if (*found != AssistantInlineAction::checklist)
        return;
    draft_ = payload.checklistItems.isEmpty() ? QList<ChecklistComposerItem>{ChecklistComposerItem{}} : payload.checklistItems;
    Q_EMIT checklistRowsChanged();
    syncDraftToInput();
}

void AssistantComposerModel::writeField(const QString& text)
{
    if (syncing_ || text == fieldText_)
        return;
    fieldText_ = text;
    const QString input = s_.inputText();
    writingFromField_ = true;
    s_.setInputText(AssistantComposerDraft::isChecklistDrafting(input) ? AssistantComposerDraft::checklistComposerWrite(text, draft_) : text);
    writingFromField_ = false;
    Q_EMIT fieldTextChanged();
}

void AssistantComposerModel::syncField(QObject* input)
{
    if (!input || syncing_)
        return;
    const QString shown = input->property("text").toString();
    if (shown == fieldText_)
        return;
    const AssistantComposerEdit edit =
        AssistantComposerTextSync::inPlaceEdit(shown, fieldText_, input->property("cursorPosition").toInt());
    syncing_ = true;
    if (edit.removed > 0)
        QMetaObject::invokeMethod(input, "remove", Q_ARG(int, int(edit.start)), Q_ARG(int, int(edit.start + edit.removed)));
    if (!edit.inserted.isEmpty())
        QMetaObject::invokeMethod(input, "insert", Q_ARG(int, int(edit.start)), Q_ARG(QString, edit.inserted));
    input->setProperty("cursorPosition", int(edit.caret));
    syncing_ = false;
}

void AssistantComposerModel::paste(QObject* input)
{
    if (!input || !s_.clipboard)
        return;
    QPointer<QObject> target(input);
    const QDateTime now = s_.now ? s_.now() : QDateTime::currentDateTime();
    const std::optional<QString> folder = s_.screenshotFolder;
    // Another application's contents may take a moment: they are inserted when they come.
    s_.clipboard->read(Clipboard::userReadLimit, [target, now, folder](std::optional<ClipboardSnapshot> contents) {
        if (!target || !contents || !PloxenTextInputBridge::inputTakesText(*target))
            return;
        std::optional<QString> text = PasteboardContentPolicy::plainString(*contents);
        if (!text)
            text = PasteboardContentPolicy::screenshotPasteText(*contents, now, folder);
        if (!text)
            return;
        const int start = target->property("selectionStart").toInt();
        const int end = target->property("selectionEnd").toInt();
        if (end > start)
            QMetaObject::invokeMethod(target, "remove", Q_ARG(int, start), Q_ARG(int, end));
        QMetaObject::invokeMethod(target, "insert", Q_ARG(int, start), Q_ARG(QString, *text));
        target->setProperty("cursorPosition", start + int(text->size()));
    });
}

void AssistantComposerModel::syncDraftToInput()
{
    s_.setInputText(AssistantComposerDraft::syncChecklistDraftToInput(s_.inputText(), draft_));
}

void AssistantComposerModel::toggleChecklistRow(int index)
{
    if (index < 0 || index >= draft_.size())
        return;
    draft_[index].isDone = !draft_[index].isDone;
    Q_EMIT checklistRowsChanged();
    syncDraftToInput();
}

void AssistantComposerModel::editChecklistRow(int index, const QString& text)
{
    if (index < 0 || index >= draft_.size() || draft_[index].text == text)
        return;
    draft_[index].text = text;
    editingRow_ = true;
    syncDraftToInput();
    editingRow_ = false;
}

void AssistantComposerModel::appendChecklistRow()
{
    draft_.append(ChecklistComposerItem{});
    Q_EMIT checklistRowsChanged();
    syncDraftToInput();
}

void AssistantComposerModel::closeChecklist()
{
    draft_.clear();
    Q_EMIT checklistRowsChanged();
    s_.setInputText(AssistantComposerDraft::checklistPrefixText(s_.inputText()));
}

}  // namespace ploxen
