#pragma once

// Reading EWMH and ICCCM window properties on an X11Connection. Every read gives nothing (never
// an error dialog, never a crash) when the window is gone or the property is absent or mistyped.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace ploxen {

class X11Connection;

namespace X11Properties {

unsigned long atom(X11Connection& connection, const char* name);
// 32-bit items (windows, cardinals, atoms) of `property`; empty when absent.
std::vector<unsigned long> longs(X11Connection& connection, unsigned long window, const char* property);
// The bytes of a string property (UTF8_STRING or STRING); none when absent.
std::optional<QByteArray> bytes(X11Connection& connection, unsigned long window, const char* property);
// WM_CLASS as (instance, class); empty texts when absent.
std::pair<QString, QString> windowClass(X11Connection& connection, unsigned long window);
// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME; none when neither is set.
std::optional<QString> windowTitle(X11Connection& connection, unsigned long window);

}  // namespace X11Properties

}  // namespace ploxen
