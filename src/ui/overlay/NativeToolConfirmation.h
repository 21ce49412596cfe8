#pragma once

// The consent asked before a native tool action is carried out: a modal alert "Tuskel" with the
// action's message and the buttons "Confirm" and "Cancel". Cancel is the default and the Escape
// button, so a Return meant for another window can never approve an action; without a display, or
// under automation, nobody can answer and the answer is no. Awaited, never a nested event loop.

#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <memory>

class QMessageBox;

namespace ploxen::NativeToolConfirmation {

struct Environment {
    bool hasDisplay = false;
    bool underAutomation = false;

    // The running process: a display unless offscreen or minimal; automation when the dictation
    // automation switch or an automation variable (TUSKEL_QA_*) is set.
    static Environment current();
};

// True exactly when the user pressed Confirm.
QCoro::Task<bool> confirm(QString message, Environment environment = Environment::current());
// The alert as it is shown (for the consent wording and button checks).
std::unique_ptr<QMessageBox> makeAlert(const QString& message);

}  // namespace ploxen::NativeToolConfirmation
