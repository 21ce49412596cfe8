#include "ui/account/AccountViews.h"

#include <QString>

// The resources live in a static library: without a reference from code the linker would drop them.
static void initAccountViewResources()
{
    Q_INIT_RESOURCE(AccountViews);
}

namespace ploxen::AccountViews {

namespace {

QUrl accountViewUrl(const char* file)
{
    static const bool registered = (initAccountViewResources(), true);
    Q_UNUSED(registered);
    return QUrl(QStringLiteral("qrc:/qml/account/") + QString::fromLatin1(file));
}

}  // namespace

QUrl popoverUrl() { return accountViewUrl("AccountPopoverContent.qml"); }
QUrl windowUrl() { return accountViewUrl("AccountWindow.qml"); }
QUrl feedbackFormUrl() { return accountViewUrl("FeedbackForm.qml"); }
QUrl popoverWindowUrl() { return accountViewUrl("AccountPopoverWindow.qml"); }
QUrl feedbackWindowUrl() { return accountViewUrl("FeedbackWindow.qml"); }

}  // namespace ploxen::AccountViews
