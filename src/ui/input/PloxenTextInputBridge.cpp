/*
 * Connects one QML text input at a time to the notification centre. Outwards it reports when the
 * attached input gains or loses the focus; inwards it takes injected text meant for its target,
 * edits the input and answers with a receipt if an id came along. attach swaps the input, and
 * reportedFocus_ remembers the last report so that attach, the input's end and the destructor know
 * whether a blur is still owed.
 */
#include "ui/input/PloxenTextInputBridge.h"

#include "platform/Log.h"

#include <QQuickItem>
#include <QVariant>

namespace ploxen {

namespace {

// Read by property name, so the input need not be of one particular type; a missing property reads
// as empty text, or as 0 in ploxenInputInt.
QString ploxenInputText(const QObject& input)
{
    return input.property("text").toString();
}

int ploxenInputInt(const QObject& input, const char* name)
{
    return input.property(name).toInt();
}

// `text` at the cursor, set off from a word before it by one space.
QString ploxenInputSpaced(const QString& before, const QString& text)
{
    // "Hello" followed by "world" gives " world", while after "Hello " the text goes in unchanged.
    // Nothing is added behind it.
    if (before.isEmpty() || before.back().isSpace() || text.isEmpty() || text.front().isSpace())
        return text;
    return QLatin1Char(' ') + text;
}

}  // namespace

bool PloxenTextInputBridge::inputTakesText(const QObject& input)
{
    if (input.property("readOnly").toBool())
        return false;
    // An input without an "enabled" property counts as enabled, and one without "readOnly" as
    // editable.
    const QVariant enabled = input.property("enabled");
    return !enabled.isValid() || enabled.toBool();
}

PloxenTextInputBridge::PloxenTextInputBridge(NotificationCenter& notifications, Target target, QObject* parent)
    : QObject(parent), notifications_(notifications), target_(target)
{
    injectionObserver_ = notifications_.addObserver(QString(AppNotifications::ploxenTextInputInject), nullptr,
                                                    [this](const Notification& notification) { handleInjection(notification); });
}

PloxenTextInputBridge::~PloxenTextInputBridge()
{
    // A destroyed input no longer holds the focus: output must not be routed to it.
    if (reportedFocus_ || announcesPageLeaving())
        reportFocus(false);
}

bool PloxenTextInputBridge::announcesPageLeaving() const
{
    // The chat's page says its composer is out when it goes, focused or not, so listeners that
    // missed a blur still let go of it.
    return target_ == Target::assistantComposer && !input_.isNull();
}

void PloxenTextInputBridge::attach(QObject* input)
{
    if (focusConnection_)
        disconnect(focusConnection_);
    if (destroyedConnection_)
        disconnect(destroyedConnection_);
    // The blur goes out while input_ still holds the old input, because announcesPageLeaving looks
    // at it; the old connections are cut first so that they cannot report as well.
    if (reportedFocus_ || announcesPageLeaving())
        reportFocus(false);
    input_ = input;
    if (!input)
        return;
    // The target is tested directly, because input_ may already read as null when destroyed is
    // emitted.
    destroyedConnection_ = connect(input, &QObject::destroyed, this, [this] {
        if (reportedFocus_ || target_ == Target::assistantComposer)
            reportFocus(false);
    });
    if (auto* item = qobject_cast<QQuickItem*>(input)) {
        focusConnection_ = connect(item, &QQuickItem::activeFocusChanged, this, [this](bool focused) {
            if (focused != reportedFocus_)
                reportFocus(focused);
        });
    }
    // An input that already has the focus sends no change signal, so its state is read once.
    if (input->property("activeFocus").toBool())
        reportFocus(true);
}

void PloxenTextInputBridge::reportFocus(bool focused)
{
    reportedFocus_ = focused;
    // The composer announces itself under the chat's own name first, then as one of the
    // application's text inputs like the note editor.
    if (target_ == Target::assistantComposer)
        notifications_.post(QString(AppNotifications::assistantChatInputFocusChanged), nullptr,
                            {{QString(AppNotifications::Key::focused), focused}});
    AppNotifications::PloxenTextInputFocusChange change;
    change.focused = focused;
    change.target = target_;
    notifications_.post(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr, change.userInfo());
}

void PloxenTextInputBridge::handleInjection(const Notification& notification)
{
    const auto injection = AppNotifications::PloxenTextInputInjection::fromUserInfo(notification.userInfo);
    // An injection for another target gets no receipt, not even a refusal.
    if (!injection || injection->target != target_)
        return;
    const bool accepted = apply(*injection);
    if (!injection->injectionId)
        return;
    AppNotifications::PloxenTextInputInjectionReceipt receipt;
    receipt.injectionId = *injection->injectionId;
    receipt.accepted = accepted;
    notifications_.post(QString(AppNotifications::ploxenTextInputInjectHandled), nullptr, receipt.userInfo());
}

bool PloxenTextInputBridge::apply(const AppNotifications::PloxenTextInputInjection& injection)
{
    using Mode = PloxenTextInjectionMode;
    QObject* input = input_.data();
    if (!input || !inputTakesText(*input))
        return false;
    // Clearing a preview needs no text; in every other mode blank text is refused.
    if (injection.injectionMode != Mode::previewClear && injection.text.trimmed().isEmpty())
        return false;
    const QString before = ploxenInputText(*input);
    const int cursor = ploxenInputInt(*input, "cursorPosition");
    int start = cursor;
    int end = cursor;
    QString insert = injection.text;
    switch (injection.injectionMode) {
    case Mode::append:
        insert = ploxenInputSpaced(before.left(cursor), injection.text);
        break;
    case Mode::replaceSelection:
        start = ploxenInputInt(*input, "selectionStart");
        end = ploxenInputInt(*input, "selectionEnd");
        // A real selection is replaced as it stands, without an added space; with nothing selected
        // this works like append.
        if (start == end)
            insert = ploxenInputSpaced(before.left(cursor), injection.text);
        break;
    case Mode::previewUpdate:
    case Mode::previewCommit:
    case Mode::previewClear: {
        // The preview shown before stands right before the cursor; it is replaced, or removed.
        const QString previous = injection.previousPreviewText;
        // With "Hi wor", the cursor at 6 and previous "wor", start becomes 3; "world" then
        // replaces 3 to 6 and gives "Hi world". The space before the preview is already there, so
        // none is added. If the text before the cursor no longer ends in the preview, new text
        // goes in at the cursor as usual, and a clear is refused.
        const bool previewThere = !previous.isEmpty() && before.left(cursor).endsWith(previous);
        if (previewThere)
            start = cursor - int(previous.size());
        if (injection.injectionMode == Mode::previewClear) {
            if (!previewThere)
                return false;
            insert.clear();
        } else if (!previewThere) {
            insert = ploxenInputSpaced(before.left(cursor), injection.text);
        }
        break;
    }
    }
    // Removal comes first: start stays valid afterwards, whereas inserting first would shift the
    // range to remove.
    if (end > start)
        QMetaObject::invokeMethod(input, "remove", Q_ARG(int, start), Q_ARG(int, end));
    if (!insert.isEmpty())
        QMetaObject::invokeMethod(input, "insert", Q_ARG(int, start), Q_ARG(QString, insert));
    const bool changed = ploxenInputText(*input) != before;
    // The log gets the number of characters, not the injected text.
    LogLine(QStringLiteral("[InjectionRoute]"), changed ? QStringLiteral("✅") : QStringLiteral("⚠️"))
        .text(changed ? QStringLiteral("In-app input took the text") : QStringLiteral("In-app input left its text unchanged"))
        .kv(QStringLiteral("target"), AppNotifications::toString(target_))
        .kv(QStringLiteral("mode"), toString(injection.injectionMode))
        .kv(QStringLiteral("chars"), static_cast<qint64>(injection.text.size()));
    return changed;
}

}  // namespace ploxen
