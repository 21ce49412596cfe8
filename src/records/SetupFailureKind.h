#pragma once

// Why preparing an on-device engine (the recognizer's files, a local model) stopped, as the
// component that failed knew it: screens choose what to tell the user from this, never from the
// words of a message.

namespace ploxen {

enum class SetupFailureKind {
    unknown,       // nothing more is known: the attempt did not finish
    noSpace,       // not enough free storage for the files
    offline,       // the download host could not be reached, refused, or the transfer broke off
    serverBusy,    // the download host answered 429 or 503
    verification,  // a downloaded file did not match its published digest
    unsupported,   // this computer cannot run the engine
};

}  // namespace ploxen
