#pragma once

class QNetworkAccessManager;

namespace ploxen {

// Ends every reply of `network`: each that has not finished is aborted (it finishes with
// OperationCanceledError), and what awaits the end of any (a coroutine on its finished signal,
// which Qt hands over queued) hears it before this returns, also for a reply that finished just
// before, its end still on its way. For the owner of a network manager that goes while downloads
// may still run (the application quitting mid-download): a reply destroyed with its manager never
// finishes, and one whose end was still queued as the event loop stopped is never heard; either
// way whatever awaited it would stay suspended for good.
void endRepliesInFlight(QNetworkAccessManager& network);

}  // namespace ploxen
