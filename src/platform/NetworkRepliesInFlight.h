#pragma once

class QNetworkAccessManager;

namespace ploxen {

// Ends every reply of `network` that has not finished: each is aborted (it finishes with
// OperationCanceledError), and what awaits its end (a coroutine on its finished signal, which Qt
// hands over queued) hears it before this returns. For the owner of a network manager that goes
// while downloads may still run (the application quitting mid-download): a reply destroyed with
// its manager never finishes, and whatever awaited it would stay suspended for good.
void endRepliesInFlight(QNetworkAccessManager& network);

}  // namespace ploxen
