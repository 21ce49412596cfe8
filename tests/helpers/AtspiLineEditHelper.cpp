// A small window for the accessibility tests: one line edit holding the text given as the first
// argument (selected from the second to the third argument when given) and a password field,
// shown and focused. Prints "ready" once the line edit has the focus, moves the focus to the
// password field (through the line edit when it is there already) when it reads "password" on its
// standard input, prints both texts as
// "text=...|password=..." when it reads "dump", and quits when that closes.
//
// Started with "--clipboard-manager" it is no window but an X11 clipboard manager as desktops run
// one: whenever another client takes the clipboard, it copies every format and offers the same
// contents again as the new owner. It prints "ready" once it watches, and "reoffered" after each
// take-over.
//
// "--answer-accessibility-after=<ms>" before the other arguments makes it an application that
// answers the accessibility bus slowly, as some do: every request to its accessible objects is
// answered that many milliseconds late (the application is busy meanwhile).

#include <QApplication>
#include <QByteArray>
#include <QDBusVirtualObject>
#include <QThread>
#include <QClipboard>
#include <QMimeData>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int runClipboardManager(QApplication& app)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard || clipboard->ownsClipboard())
            return;
        const QMimeData* offered = clipboard->mimeData(QClipboard::Clipboard);
        if (!offered || offered->formats().isEmpty())
            return;
        auto* copy = new QMimeData;
        for (const QString& format : offered->formats())
            copy->setData(format, offered->data(format));
        clipboard->setMimeData(copy, QClipboard::Clipboard);
        std::puts("reoffered");
        std::fflush(stdout);
    });
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

// Holds up every call the accessibility bus delivers to the application's accessible objects,
// which Qt hands to its bridge as queued calls on the main thread.
class SlowAccessibility final : public QObject {
public:
    explicit SlowAccessibility(int delayMs) : delayMs_(delayMs) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall && qobject_cast<QDBusVirtualObject*>(watched))
            QThread::msleep(ulong(delayMs_));
        return false;
    }

private:
    int delayMs_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString slowSwitch = QStringLiteral("--answer-accessibility-after=");
    std::unique_ptr<SlowAccessibility> slow;
    if (args.size() > 1 && args.at(1).startsWith(slowSwitch)) {
        slow = std::make_unique<SlowAccessibility>(args.takeAt(1).mid(slowSwitch.size()).toInt());
        app.installEventFilter(slow.get());
    }
    if (args.value(1) == QLatin1String("--clipboard-manager"))
        return runClipboardManager(app);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Accessibility helper"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(args.value(1));
    edit->setAccessibleName(QStringLiteral("Message"));
    auto* password = new QLineEdit(QStringLiteral("hunter2"));
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("Password"));
    layout->addWidget(edit);
    layout->addWidget(password);
    window.resize(400, 120);
    window.show();
    window.activateWindow();
    edit->setFocus();
    if (args.size() >= 4)
        edit->setSelection(args.at(2).toInt(), args.at(3).toInt() - args.at(2).toInt());

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            app.quit();
        else if (QByteArray(buffer, int(n)).contains("password")) {
            // Through the message field when the password field has the focus already, so that
            // every request is seen as a move to the password field.
            if (password->hasFocus())
                edit->setFocus();
            password->setFocus();
        }
        else if (QByteArray(buffer, int(n)).contains("dump")) {
            std::printf("text=%s|password=%s\n", edit->text().toUtf8().constData(), password->text().toUtf8().constData());
            std::fflush(stdout);
        }
    });
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&] {
        if (!edit->hasFocus()) {
            window.activateWindow();
            edit->setFocus();
            return;
        }
        std::puts("ready");
        std::fflush(stdout);
        poll->stop();
    });
    poll->start(50);
    return app.exec();
}
