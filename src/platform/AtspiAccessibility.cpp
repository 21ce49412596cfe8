#include "platform/AtspiAccessibility.h"

#include "platform/Log.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <deque>

namespace ploxen {

namespace {

const QString kAtspiAccessibilityTag = QStringLiteral("[Accessibility]");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kEditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString kDocument = QStringLiteral("org.a11y.atspi.Document");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
// Calls answer within this or count as failed reads: a hung application must not hang us.
constexpr int kCallTimeoutMs = 800;
// Bounds of the walk that looks for the focused element of an application.
constexpr int kFocusSearchNodeBudget = 1500;
constexpr int kFocusSearchMaxDepth = 30;

std::optional<AccessibleElement> elementFrom(const QDBusArgument& argument)
{
    QString service;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> service >> path;
    argument.endStructure();
    if (service.isEmpty() || path.path().isEmpty() || path.path() == kNullPath)
        return std::nullopt;
    return AccessibleElement{service, path.path()};
}

std::optional<AccessibleElement> elementFrom(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return elementFrom(qvariant_cast<QDBusVariant>(value).variant());
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    return elementFrom(qvariant_cast<QDBusArgument>(value));
}

QList<AccessibleElement> elementsFrom(const QVariant& value)
{
    QList<AccessibleElement> out;
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return out;
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    argument.beginArray();
    while (!argument.atEnd()) {
        if (auto element = elementFrom(argument))
            out << *element;
    }
    argument.endArray();
    return out;
}

// An a{ss} of attribute names and values.
QHash<QString, QString> attributeMap(const QVariant& value)
{
    QHash<QString, QString> out;
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return out;
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    argument.beginMap();
    while (!argument.atEnd()) {
        QString key;
        QString entry;
        argument.beginMapEntry();
        argument >> key >> entry;
        argument.endMapEntry();
        out.insert(key, entry);
    }
    argument.endMap();
    return out;
}

}  // namespace

namespace AtspiTextOffsets {

int toCodePoints(const QString& text, int utf16Index)
{
    const int end = std::clamp(utf16Index, 0, int(text.size()));
    int codePoints = 0;
    for (int i = 0; i < end; ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (i + 1 == end)
                break;  // inside the pair: its start
            ++i;
        }
        ++codePoints;
    }
    return codePoints;
}

int toUtf16(const QString& text, int codePointOffset)
{
    int index = 0;
    for (int n = 0; n < codePointOffset && index < text.size(); ++n) {
        if (text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
            index += 2;
        else
            index += 1;
    }
    return index;
}

}  // namespace AtspiTextOffsets

std::unique_ptr<AtspiAccessibility> AtspiAccessibility::create(const QDBusConnection& sessionBus, QString* error,
                                                               const Clock& clock, bool followFocus)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        LogLine(kAtspiAccessibilityTag, QStringLiteral("⚠️")).text(QStringLiteral("Accessibility bus unavailable")).kv(QStringLiteral("reason"), why);
        return nullptr;
    };
    if (!sessionBus.isConnected())
        return fail(QStringLiteral("no session bus"));
    QDBusMessage request = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = sessionBus.call(request, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return fail(QStringLiteral("org.a11y.Bus GetAddress failed: ") + reply.errorMessage());
    const QString address = reply.arguments().first().toString();
    static QAtomicInteger<int> counter;
    const QString connectionName = QStringLiteral("ploxen-a11y-%1").arg(counter.fetchAndAddRelaxed(1));
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus.isConnected())
        return fail(QStringLiteral("cannot connect to the accessibility bus: ") + bus.lastError().message());
    std::unique_ptr<AtspiAccessibility> accessibility(new AtspiAccessibility(sessionBus, bus, clock));
    if (followFocus)
        accessibility->listenForFocus();
    return accessibility;
}

AtspiAccessibility::AtspiAccessibility(QDBusConnection sessionBus, QDBusConnection accessibilityBus, const Clock& clock)
    : sessionBus_(std::move(sessionBus)), bus_(std::move(accessibilityBus)), clock_(clock)
{
}

AtspiAccessibility::~AtspiAccessibility()
{
    const QString name = bus_.name();
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

bool AtspiAccessibility::wouldWaitForItself(const AccessibleElement& element) const
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    return processIdentifier(element) == QCoreApplication::applicationPid();
}

std::optional<QList<QVariant>> AtspiAccessibility::call(const AccessibleElement& element, const QString& interface,
                                                        const QString& method, const QList<QVariant>& arguments) const
{
    if (wouldWaitForItself(element))
        return std::nullopt;
    if (isUnresponsive(element)) {
        ++unansweredReads_;
        return std::nullopt;
    }
    // A call under a read deadline waits no longer than the deadline leaves.
    int timeoutMs = kCallTimeoutMs;
    if (readDeadline_) {
        const qint64 left = std::chrono::ceil<std::chrono::milliseconds>(*readDeadline_ - clock_.now()).count();
        if (left <= 0) {
            ++unansweredReads_;
            return std::nullopt;
        }
        timeoutMs = int(std::min<qint64>(left, kCallTimeoutMs));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus_.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const bool late = reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply")
                          || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout");
        if (late)
            ++unansweredReads_;
        // Only an application that let the whole call time out counts as hung: one cut short by
        // a reader's deadline may merely be slow.
        if (backsOff_ && timeoutMs == kCallTimeoutMs && late) {
            unresponsiveUntil_.insert(element.service, clock_.now() + unresponsiveBackoff);
            LogLine(kAtspiAccessibilityTag, QStringLiteral("⚠️")).text(QStringLiteral("Application did not answer; not asked again for a while"))
                .kv(QStringLiteral("service"), element.service);
        }
        return std::nullopt;
    }
    return reply.arguments();
}

std::optional<QVariant> AtspiAccessibility::property(const AccessibleElement& element, const QString& interface,
                                                     const QString& name) const
{
    const auto reply = call(element, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {interface, name});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply->first()).variant();
}

bool AtspiAccessibility::isUnresponsive(const AccessibleElement& element) const
{
    const auto until = unresponsiveUntil_.find(element.service);
    if (until == unresponsiveUntil_.end())
        return false;
    if (clock_.now() < *until)
        return true;
    unresponsiveUntil_.erase(until);
    return false;
}

bool AtspiAccessibility::isTrusted() const
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    const QDBusMessage reply = sessionBus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

QList<AccessibleElement> AtspiAccessibility::applications() const
{
    const auto reply = call({kRegistry, kRootPath}, kAccessible, QStringLiteral("GetChildren"));
    return reply && !reply->isEmpty() ? elementsFrom(reply->first()) : QList<AccessibleElement>{};
}

std::optional<QRect> AtspiAccessibility::screenFrame(const AccessibleElement& element) const
{
    // Component.GetExtents answers (x, y, width, height); coordinate type 0 is the screen.
    const auto reply = call(element, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QDBusArgument argument = reply->first().value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QRect(x, y, width, height);
}

std::optional<qint64> AtspiAccessibility::processIdentifier(const AccessibleElement& element) const
{
    if (const auto cached = processIdentifiers_.find(element.service); cached != processIdentifiers_.end())
        return *cached;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    message.setArguments({element.service});
    const QDBusMessage reply = bus_.call(message, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const qint64 pid = reply.arguments().first().toLongLong();
    processIdentifiers_.insert(element.service, pid);
    return pid;
}

QList<AccessibleElement> AtspiAccessibility::applicationsOf(qint64 pid) const
{
    QList<AccessibleElement> out;
    for (const AccessibleElement& app : applications()) {
        if (processIdentifier(app) == pid)
            out << app;
    }
    return out;
}

std::optional<AccessibleElement> AtspiAccessibility::findFocused(const AccessibleElement& root) const
{
    std::deque<std::pair<AccessibleElement, int>> queue{{root, 0}};
    int budget = kFocusSearchNodeBudget;
    while (!queue.empty() && budget-- > 0) {
        const auto [element, depth] = queue.front();
        queue.pop_front();
        const auto s = states(element);
        if (depth > 0 && s && s->has(AccessibleState::focused))
            return element;
        if (depth < kFocusSearchMaxDepth) {
            for (const AccessibleElement& child : children(element).value_or(QList<AccessibleElement>{}))
                queue.emplace_back(child, depth + 1);
        }
    }
    return std::nullopt;
}

std::optional<AccessibleElement> AtspiAccessibility::focusedWindow(qint64 pid) const
{
    for (const AccessibleElement& app : applicationsOf(pid)) {
        for (const AccessibleElement& window : children(app).value_or(QList<AccessibleElement>{})) {
            const auto s = states(window);
            if (s && s->has(AccessibleState::active))
                return window;
        }
    }
    return std::nullopt;
}

std::optional<AccessibleElement> AtspiAccessibility::focusedElement(std::optional<qint64> pid) const
{
    if (pid) {
        if (const auto last = lastFocused_.find(*pid); last != lastFocused_.end()) {
            const auto s = states(*last);
            if (s && s->has(AccessibleState::focused))
                return *last;
        }
        if (const auto window = focusedWindow(*pid))
            return findFocused(*window);
        return std::nullopt;
    }
    for (const AccessibleElement& app : applications()) {
        for (const AccessibleElement& window : children(app).value_or(QList<AccessibleElement>{})) {
            const auto s = states(window);
            if (s && s->has(AccessibleState::active)) {
                if (auto focused = findFocused(window))
                    return focused;
            }
        }
    }
    return std::nullopt;
}

std::optional<AccessibleElement> AtspiAccessibility::parent(const AccessibleElement& element) const
{
    const auto value = property(element, kAccessible, QStringLiteral("Parent"));
    return value ? elementFrom(*value) : std::nullopt;
}

std::optional<QList<AccessibleElement>> AtspiAccessibility::children(const AccessibleElement& element) const
{
    const auto reply = call(element, kAccessible, QStringLiteral("GetChildren"));
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return elementsFrom(reply->first());
}

std::optional<QString> AtspiAccessibility::role(const AccessibleElement& element) const
{
    const auto reply = call(element, kAccessible, QStringLiteral("GetRoleName"));
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QString name = reply->first().toString();
    // Qt names its password fields "text": their role number says what they are, as the bus's
    // own library reads it.
    constexpr uint kPasswordTextRoleNumber = 40;  // ATSPI_ROLE_PASSWORD_TEXT
    if (name == QLatin1String("text")) {
        const auto number = call(element, kAccessible, QStringLiteral("GetRole"));
        if (number && !number->isEmpty() && number->first().toUInt() == kPasswordTextRoleNumber)
            return passwordTextRole();
    }
    return name;
}

std::optional<AccessibleStates> AtspiAccessibility::states(const AccessibleElement& element) const
{
    const auto reply = call(element, kAccessible, QStringLiteral("GetState"));
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QList<uint> words = qdbus_cast<QList<uint>>(reply->first());
    quint64 bits = 0;
    if (!words.isEmpty())
        bits |= words.at(0);
    if (words.size() > 1)
        bits |= quint64(words.at(1)) << 32;
    return AccessibleStates::fromBits(bits);
}

std::optional<QString> AtspiAccessibility::name(const AccessibleElement& element) const
{
    const auto value = property(element, kAccessible, QStringLiteral("Name"));
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QString> AtspiAccessibility::description(const AccessibleElement& element) const
{
    const auto value = property(element, kAccessible, QStringLiteral("Description"));
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<QHash<QString, QString>> AtspiAccessibility::attributes(const AccessibleElement& element) const
{
    const auto reply = call(element, kAccessible, QStringLiteral("GetAttributes"));
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return attributeMap(reply->first());
}

std::optional<QHash<QString, QString>> AtspiAccessibility::documentAttributes(const AccessibleElement& element) const
{
    if (!interfaces(element).contains(kDocument))
        return std::nullopt;
    const auto reply = call(element, kDocument, QStringLiteral("GetAttributes"));
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return attributeMap(reply->first());
}

QList<AccessibleElement> AtspiAccessibility::windows(qint64 processIdentifier) const
{
    QList<AccessibleElement> out;
    for (const AccessibleElement& app : applicationsOf(processIdentifier))
        out << children(app).value_or(QList<AccessibleElement>{});
    return out;
}

QStringList AtspiAccessibility::interfaces(const AccessibleElement& element) const
{
    const QString key = element.service + element.path;
    if (const auto cached = interfaces_.find(key); cached != interfaces_.end())
        return *cached;
    const auto reply = call(element, kAccessible, QStringLiteral("GetInterfaces"));
    if (!reply || reply->isEmpty())
        return {};
    if (interfaces_.size() > 4096)
        interfaces_.clear();
    interfaces_.insert(key, reply->first().toStringList());
    return interfaces_.value(key);
}

bool AtspiAccessibility::hasText(const AccessibleElement& element) const
{
    return interfaces(element).contains(kText);
}

bool AtspiAccessibility::hasEditableText(const AccessibleElement& element) const
{
    return interfaces(element).contains(kEditableText);
}

bool AtspiAccessibility::countsUtf16(const AccessibleElement& element) const
{
    if (const auto cached = countsUtf16_.find(element.service); cached != countsUtf16_.end())
        return *cached;
    const auto toolkit = property({element.service, kRootPath}, QStringLiteral("org.a11y.atspi.Application"),
                                  QStringLiteral("ToolkitName"));
    if (!toolkit)
        return false;
    const bool utf16 = toolkit->toString().compare(QStringLiteral("Qt"), Qt::CaseInsensitive) == 0;
    countsUtf16_.insert(element.service, utf16);
    return utf16;
}

int AtspiAccessibility::toUtf16(const AccessibleElement& element, const QString& text, int offset) const
{
    return countsUtf16(element) ? std::clamp(offset, 0, int(text.size())) : AtspiTextOffsets::toUtf16(text, offset);
}

int AtspiAccessibility::toPlatform(const AccessibleElement& element, const QString& text, int utf16Index) const
{
    return countsUtf16(element) ? utf16Index : AtspiTextOffsets::toCodePoints(text, utf16Index);
}

std::optional<QString> AtspiAccessibility::wholeText(const AccessibleElement& element) const
{
    const auto reply = call(element, kText, QStringLiteral("GetText"), {0, -1});
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->first().toString();
}

std::optional<int> AtspiAccessibility::characterCount(const AccessibleElement& element) const
{
    const auto whole = wholeText(element);
    return whole ? std::optional<int>(int(whole->size())) : std::nullopt;
}

std::optional<QString> AtspiAccessibility::text(const AccessibleElement& element, AccessibleTextRange range) const
{
    if (range.location < 0 || range.length < 0)
        return std::nullopt;
    const auto whole = wholeText(element);
    if (!whole)
        return std::nullopt;
    return whole->mid(range.location, range.length);
}

std::optional<AccessibleTextRange> AtspiAccessibility::selection(const AccessibleElement& element) const
{
    const auto whole = wholeText(element);
    if (!whole)
        return std::nullopt;
    const auto count = call(element, kText, QStringLiteral("GetNSelections"));
    if (count && !count->isEmpty() && count->first().toInt() > 0) {
        const auto range = call(element, kText, QStringLiteral("GetSelection"), {0});
        if (range && range->size() >= 2) {
            int start = toUtf16(element, *whole, range->at(0).toInt());
            int end = toUtf16(element, *whole, range->at(1).toInt());
            if (end < start)
                std::swap(start, end);
            if (end > start)
                return AccessibleTextRange{start, end - start};
        }
    }
    const auto caret = property(element, kText, QStringLiteral("CaretOffset"));
    if (!caret)
        return std::nullopt;
    return AccessibleTextRange{toUtf16(element, *whole, caret->toInt()), 0};
}

bool AtspiAccessibility::setSelection(const AccessibleElement& element, AccessibleTextRange range)
{
    const auto whole = wholeText(element);
    if (!whole || range.location < 0 || range.length < 0 || range.location + range.length > whole->size())
        return false;
    const int start = toPlatform(element, *whole, range.location);
    const int end = toPlatform(element, *whole, range.location + range.length);
    if (range.length == 0) {
        const auto count = call(element, kText, QStringLiteral("GetNSelections"));
        for (int i = count && !count->isEmpty() ? count->first().toInt() : 0; i > 0; --i)
            call(element, kText, QStringLiteral("RemoveSelection"), {i - 1});
        const auto reply = call(element, kText, QStringLiteral("SetCaretOffset"), {start});
        return reply && !reply->isEmpty() && reply->first().toBool();
    }
    const auto count = call(element, kText, QStringLiteral("GetNSelections"));
    const bool hasSelection = count && !count->isEmpty() && count->first().toInt() > 0;
    const auto reply = hasSelection ? call(element, kText, QStringLiteral("SetSelection"), {0, start, end})
                                    : call(element, kText, QStringLiteral("AddSelection"), {start, end});
    return reply && !reply->isEmpty() && reply->first().toBool();
}

bool AtspiAccessibility::replaceText(const AccessibleElement& element, AccessibleTextRange range, const QString& replacement)
{
    const auto whole = wholeText(element);
    if (!whole || range.location < 0 || range.length < 0 || range.location + range.length > whole->size())
        return false;
    const int start = toPlatform(element, *whole, range.location);
    const int end = toPlatform(element, *whole, range.location + range.length);
    if (end > start) {
        const auto deleted = call(element, kEditableText, QStringLiteral("DeleteText"), {start, end});
        if (!deleted || deleted->isEmpty() || !deleted->first().toBool())
            return false;
    }
    if (replacement.isEmpty())
        return true;
    const int length = toPlatform(element, replacement, int(replacement.size()));
    const auto inserted = call(element, kEditableText, QStringLiteral("InsertText"), {start, replacement, length});
    return inserted && !inserted->isEmpty() && inserted->first().toBool();
}

void AtspiAccessibility::registerEvent(const QString& event)
{
    QDBusMessage registration = QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                                               QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    registration.setArguments({event});
    const QDBusMessage reply = bus_.call(registration, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        registration.setArguments({event, QStringList(), QString()});
        bus_.call(registration, QDBus::Block, kCallTimeoutMs);
    }
}

void AtspiAccessibility::listenForFocus()
{
    if (!listening_) {
        listening_ = true;
        bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                     this, SLOT(handleStateChanged(QDBusMessage)));
        // Applications send focus events only once someone asked the registry for them.
        registerEvent(QStringLiteral("object:state-changed:focused"));
    }
}

void AtspiAccessibility::listenForTextChanges()
{
    if (listeningForText_)
        return;
    listeningForText_ = true;
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("TextChanged"), this,
                 SLOT(handleTextChanged(QDBusMessage)));
    registerEvent(QStringLiteral("object:text-changed"));
}

Accessibility::Token AtspiAccessibility::onTextChanged(const AccessibleElement& element, std::function<void()> handler)
{
    listenForTextChanges();
    const Token token = nextToken_++;
    textObservers_[token] = {element, std::move(handler)};
    return token;
}

void AtspiAccessibility::handleTextChanged(const QDBusMessage& message)
{
    const AccessibleElement element{message.service(), message.path()};
    const auto observers = textObservers_;
    for (const auto& [token, observer] : observers) {
        if (observer.first == element && textObservers_.count(token))
            observer.second();
    }
}

Accessibility::Token AtspiAccessibility::onFocusChanged(std::function<void(qint64, const AccessibleElement&)> handler)
{
    listenForFocus();
    const Token token = nextToken_++;
    observers_[token] = std::move(handler);
    return token;
}

void AtspiAccessibility::removeObserver(Token token)
{
    observers_.erase(token);
    textObservers_.erase(token);
}

void AtspiAccessibility::handleStateChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QStringLiteral("focused") || arguments.at(1).toInt() != 1)
        return;
    const AccessibleElement element{message.service(), message.path()};
    const std::optional<qint64> pid = processIdentifier(element);
    if (!pid)
        return;
    lastFocused_.insert(*pid, element);
    const auto observers = observers_;
    for (const auto& [token, handler] : observers)
        handler(*pid, element);
}

}  // namespace ploxen
