// A small window for the accessibility tests: one line edit holding the text given as the first
// argument (selected from the second to the third argument when given) and a password field,
// shown and focused. Prints "ready" once the line edit has the focus, and quits when its
// standard input closes.

#include <QApplication>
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
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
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
