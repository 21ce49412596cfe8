#pragma once

// The chat composer's own state over the page's input text: what its text field shows (in a
// checklist draft only the lines that are not items), the checklist being drafted and its card's
// rows, the tags of the templates the text holds, the placeholder, and paste. Main thread.
//
// The text field is kept in step with the input text without replacing its text: an outside
// change (a template, the card, dictation) is one edit of the changed middle, so undo, the caret
// and the scroll position survive. What the user types stays as typed, also where the input text
// keeps it trimmed (a checklist's title), so a space can be typed there.
//
// Paste takes the clipboard's plain text as it is, or else a description of a pasted image (saved
// as a PNG under a name of its own) or of a copied image file; nothing else reaches the composer.

#include "ui/assistant/AssistantComposerDraft.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace ploxen {

class Clipboard;

class AssistantComposerModel final : public QObject {
    Q_OBJECT
    // What the text field shows.
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY fieldTextChanged)
    // The input holds an open item "- [ ]": its items are edited in the checklist card.
    Q_PROPERTY(bool isChecklistDrafting READ isChecklistDrafting NOTIFY checklistChanged)
    // The card's rows [{id, text, isDone}]. Not renewed while the user types into a row, so the
    // row keeps its focus.
    Q_PROPERTY(QVariantList checklistRows READ checklistRows NOTIFY checklistRowsChanged)
    // [{action, title, icon}] of every template whose marker the input holds.
    Q_PROPERTY(QVariantList templateTokens READ templateTokens NOTIFY checklistChanged)
    // [{action, title, icon}] of the quick-action chips, always all five.
    Q_PROPERTY(QVariantList quickActions READ quickActions CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY checklistChanged)

public:
    struct Services {
        std::function<QString()> inputText;
        std::function<void(const QString&)> setInputText;
        Clipboard* clipboard = nullptr;
        std::function<QDateTime()> now{};
        // Where pasted images are saved; none: the application's support folder.
        std::optional<QString> screenshotFolder{};
    };

    explicit AssistantComposerModel(Services services, QObject* parent = nullptr);

    QString fieldText() const { return fieldText_; }
    bool isChecklistDrafting() const;
    QVariantList checklistRows() const;
    QVariantList templateTokens() const;
    QVariantList quickActions() const;
    QString placeholder() const;
    QList<ChecklistComposerItem> checklistDraft() const { return draft_; }

    // The page's input text changed (from anywhere).
    void inputChanged();
    // A quick action's chip: its template into the input; the checklist one opens its rows.
    Q_INVOKABLE void applyTemplate(const QString& action);
    // The user edited the text field.
    Q_INVOKABLE void writeField(const QString& text);
    // Brings the QML text item in line with `fieldText` by one in-place edit.
    Q_INVOKABLE void syncField(QObject* input);
    // Pastes what the clipboard holds into the text item, over its selection.
    Q_INVOKABLE void paste(QObject* input);
    Q_INVOKABLE bool hidesPlaceholder(bool focused, const QString& text) const;
    // The field's height for text `contentHeight` high (insets included) in lines `lineHeight` high.
    Q_INVOKABLE double measuredHeight(double contentHeight, double lineHeight) const;

    // The checklist card: a row's check mark, a row's text, "Add row", and close (the items and
    // the header leave the input).
    Q_INVOKABLE void toggleChecklistRow(int index);
    Q_INVOKABLE void editChecklistRow(int index, const QString& text);
    Q_INVOKABLE void appendChecklistRow();
    Q_INVOKABLE void closeChecklist();

Q_SIGNALS:
    void fieldTextChanged();
    void checklistChanged();
    void checklistRowsChanged();

private:
    void setFieldText(const QString& text);
    void syncDraftToInput();

    Services s_;
    QString fieldText_;
    QList<ChecklistComposerItem> draft_;
    bool wasDrafting_ = false;
    // Set while the change under way comes from the text field or a row of the card.
    bool writingFromField_ = false;
    bool editingRow_ = false;
    bool syncing_ = false;
};

}  // namespace ploxen
