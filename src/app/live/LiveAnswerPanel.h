#pragma once

// The answer panel of the running application, over the delegate's state and surfaces.

#include "research/ResearchAnswerPanel.h"

#include <QPointer>

namespace ploxen {

class AppDelegate;
class LiveTextDelivery;

ResearchAnswerPanel liveAnswerPanel(QPointer<AppDelegate> delegate, LiveTextDelivery& delivery, AccountDataScope* scope);

}  // namespace ploxen
