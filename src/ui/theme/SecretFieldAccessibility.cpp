#include "ui/theme/SecretFieldAccessibility.h"

#include "ui/theme/AccessibilityBusFront.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSet>

namespace ploxen::SecretFieldAccessibility {

namespace {

constexpr QChar kBullet(0x25CF);
constexpr int kNormalEchoMode = 0;  // TextInput.Normal

// The Accessible attached object of `item`, when QML or the control made one: a direct child.
QObject* attachedAccessible(const QQuickItem* item)
{
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QString attachedText(const QQuickItem* item, const char* property)
{
    const QObject* attached = attachedAccessible(item);
    return attached ? attached->property(property).toString() : QString();
}

// A field that may hold a secret: its type declares `secretName`, or it hides what is typed.
// Qt Quick makes a field's interface as the field is made, before its own properties are set, and
// keeps it: whether the field holds a secret is asked again each time.
bool mayHoldSecret(const QObject* object)
{
    return object->metaObject()->indexOfProperty("secretName") >= 0 || holdsSecret(object);
}

// The fields' interfaces made below, while they live: the bus's elements the role name is given
// for. Any other element is the bridge's to answer, and not asked anything here: the web engine's
// elements, built without type information, cannot be called into where calls are checked.
QSet<const QAccessibleInterface*>& liveFieldInterfaces()
{
    static QSet<const QAccessibleInterface*> live;
    return live;
}

// The field's interface on the bus: what Qt Quick's own gives a text field; while the field holds
// a secret, with the text masked, the name kept and the state of a password field.
class SecretFieldAccessible final : public QAccessibleObject, public QAccessibleTextInterface, public QAccessibleActionInterface {
public:
    explicit SecretFieldAccessible(QQuickItem* item) : QAccessibleObject(item) { liveFieldInterfaces().insert(this); }
    ~SecretFieldAccessible() override { liveFieldInterfaces().remove(this); }

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    QString typed() const { return item()->property("text").toString(); }
    bool secret() const { return holdsSecret(item()); }
    // What the bus is given of the text.
    QString shown() const { return secret() ? masked(typed()) : typed(); }

    QWindow* window() const override { return item()->window(); }
    // The nearest item above that is in the tree (Qt Quick makes an interface only for those),
    // or the window above the root.
    QAccessibleInterface* parent() const override
    {
        QQuickWindow* shown = item()->window();
        for (QQuickItem* above = item()->parentItem(); above; above = above->parentItem()) {
            if (shown && above == shown->contentItem())
                break;
            if (QAccessibleInterface* inTree = QAccessible::queryAccessibleInterface(above))
                return inTree;
        }
        return shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name: {
            const QString named = item()->property("secretName").toString();
            return named.isEmpty() ? attachedText(item(), "name") : named;
        }
        case QAccessible::Description:
            return attachedText(item(), "description");
        case QAccessible::Value:
            return shown();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const QQuickItem* field = item();
        if (!field->window() || !field->isVisible() || qFuzzyIsNull(field->opacity()))
            return {};
        QSize size(int(field->width()), int(field->height()));
        if (size.isEmpty())
            size = QSize(int(field->implicitWidth()), int(field->implicitHeight()));
        const QPointF inScene = field->mapToScene(QPointF(0, 0));
        return QRect(field->window()->mapToGlobal(inScene.toPoint()), size);
    }
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override
    {
        const QQuickItem* field = item();
        QAccessible::State state;
        const QQuickWindow* shown = field->window();
        const QRect frame = rect();
        if (!shown || !shown->isVisible() || !field->isVisible() || qFuzzyIsNull(field->opacity()) || frame.isNull())
            state.invisible = true;
        else if (!QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()).intersects(frame))
            state.offscreen = true;
        state.passwordEdit = secret();
        state.readOnly = field->property("readOnly").toBool();
        state.editable = !state.readOnly;
        state.focusable = true;
        state.focused = field->hasActiveFocus();
        if (!field->isEnabled()) {
            state.focusable = false;
            state.disabled = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // --- text: the masked text, whose positions are the field's own ---
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
        if (selectionIndex == 0 && selectionCount() == 1) {
            *startOffset = item()->property("selectionStart").toInt();
            *endOffset = item()->property("selectionEnd").toInt();
        }
    }
    int selectionCount() const override
    {
        return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { QMetaObject::invokeMethod(item(), "deselect"); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QMetaObject::invokeMethod(item(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { item()->setProperty("cursorPosition", position); }
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(typed().size()); }
    QRect characterRect(int offset) const override
    {
        QRectF local;
        if (!QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, local), Q_ARG(int, offset)) || !item()->window())
            return {};
        const QRectF inScene = item()->mapRectToScene(local);
        return QRect(item()->window()->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

    // --- actions: the focus, as for any focusable field ---
    QStringList actionNames() const override
    {
        return state().focusable ? QStringList{setFocusAction()} : QStringList();
    }
    void doAction(const QString& actionName) override
    {
        if (actionName == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* secretFieldFactory(const QString& className, QObject* object)
{
    // Asked for each class of the object's chain, most derived first: the text input's step comes
    // before the plain item's, where Qt Quick answers.
    if (className != QLatin1String("QQuickTextInput") || !mayHoldSecret(object))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new SecretFieldAccessible(item) : nullptr;
}

// A password field's role name on the bus agrees with its role.
bool answerPasswordRoleName(QAccessibleInterface& element, const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() != QLatin1String("org.a11y.atspi.Accessible")
        || (message.member() != QLatin1String("GetRoleName") && message.member() != QLatin1String("GetLocalizedRoleName")))
        return false;
    if (!liveFieldInterfaces().contains(&element) || element.role() != QAccessible::EditableText || !element.state().passwordEdit)
        return false;
    return connection.send(message.createReply(QVariant(QStringLiteral("password text"))));
}

QAccessible::UpdateHandler previousHandler = nullptr;

void maskingHandler(QAccessibleEvent* event);

// On to the handler that was there before, or to the platform's bridge: the handler is taken out
// while the event goes through once more. The only step that call repeats before the handler is a
// table's own bookkeeping, for item views, which no window of this application shows.
void handOn(QAccessibleEvent* event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskingHandler);
}

void maskingHandler(QAccessibleEvent* event)
{
    forwardMasked(event, &handOn);
}

}  // namespace

bool holdsSecret(const QObject* object)
{
    // A field our QML made: an object another library made in its own code (the web engine's
    // view of a page, built without type information) is not asked what it is.
    if (!object || !QQmlEngine::contextForObject(object) || !object->inherits("QQuickTextInput"))
        return false;
    return !object->property("secretName").toString().isEmpty() || object->property("echoMode").toInt() != kNormalEchoMode;
}

QString masked(const QString& text)
{
    return QString(text.size(), kBullet);
}

void forwardMasked(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& forward)
{
    QObject* object = event->object();
    if (!holdsSecret(object)) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<const QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent safe(object, inserted->changePosition(), masked(inserted->textInserted()));
        forward(&safe);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<const QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent safe(object, removed->changePosition(), masked(removed->textRemoved()));
        forward(&safe);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<const QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent safe(object, updated->changePosition(), masked(updated->textRemoved()), masked(updated->textInserted()));
        forward(&safe);
        return;
    }
    case QAccessible::ValueChanged:
        return;
    default:
        forward(event);
        return;
    }
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&secretFieldFactory);
    previousHandler = QAccessible::installUpdateHandler(&maskingHandler);
    AccessibilityBusFront::answerInFront(&answerPasswordRoleName);
}

}  // namespace ploxen::SecretFieldAccessibility
