#pragma once

// What a field that holds a secret (a password, an API key, a token) tells the accessibility bus:
// that it is a password field, its name and its state, and never its text. Qt Quick 6.4 hands a
// masked field's text in clear to every client of the bus (as its value, through its text
// interface, and as the old and new text of every change made to it by code) and drops the field's
// accessible name.
//
// Qt 6.4's bridge answers a password field's role (GetRole) as the password text role but its role
// name (GetRoleName) as "text", the name of the editable text role: the role name of a password
// field is answered as "password text" in front of the bridge (ui/theme/AccessibilityBusFront.h).
//
// A secret field is a text input whose echo mode hides what is typed, or one that names the secret
// it holds with a string property `secretName` (a key the user may show on screen is still a
// secret on the bus). `secretName` is also the name the bus reads; without it, the field's
// Accessible.name. What the bus gets for the text is one bullet per character, as the screen
// shows it. A field whose type declares `secretName` is served by this interface from the start,
// secret or not: Qt Quick makes a field's interface before the field's own properties are set.

#include <QString>

#include <functional>

class QAccessibleEvent;
class QObject;

namespace ploxen::SecretFieldAccessibility {

// Puts the secret fields' own accessibility in place for every Qt Quick window of the process;
// once, before the first window, on the main thread (PloxenQml::registerTypes calls it).
void install();

bool holdsSecret(const QObject* object);
QString masked(const QString& text);

// Hands `event` on to `forward`, or, for a secret field's text change, an event of the same kind
// and positions whose texts are masked; a secret field's value change is not handed on.
void forwardMasked(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& forward);

}  // namespace ploxen::SecretFieldAccessibility
