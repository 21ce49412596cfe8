#pragma once

// The account's QML views, loaded from the application's resources.

#include <QUrl>

namespace ploxen::AccountViews {

QUrl popoverUrl();        // AccountPopoverContent.qml: an Item, property `popover`
QUrl windowUrl();         // AccountWindow.qml: a Window around it, property `popover`
QUrl feedbackFormUrl();   // FeedbackForm.qml: an Item, property `feedback`
QUrl popoverWindowUrl();  // AccountPopoverWindow.qml: the popover at the tray, property `popover`
QUrl feedbackWindowUrl(); // FeedbackWindow.qml: the form at the tray, property `feedback`

}  // namespace ploxen::AccountViews
