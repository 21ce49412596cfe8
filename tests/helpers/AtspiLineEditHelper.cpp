// A small window for the accessibility tests: one line edit holding the text given as the first
// argument (selected from the second to the third argument when given) and a password field,
// shown and focused. Prints "ready" once the line edit has the focus, moves the focus to the
// password field when it reads "password" on its standard input, and quits when that closes.

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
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
        else if (QByteArray(buffer, int(n)).contains("password"))
            password->setFocus();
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
