#pragma once

#include <functional>

namespace ploxen {

// True on the thread that runs the application object's event loop; without an application object
// (before it is made, after it has gone) on the thread the process started on.
bool isMainThread();

// Stops the process when called off the main thread: types that must live there call it at their
// entry points, because a wrong-thread call is a programming error, not a condition to handle.
void assertMainThread(const char* where);

// Runs `work` on the main thread later, from any thread (also from the main thread, where it
// runs after the current event has been handled).
void postToMainThread(std::function<void()> work);

// Runs `work` on the main thread and waits for it. On the main thread it runs at once. Only for
// workers that need a main-thread answer before they can go on.
void runOnMainThreadAndWait(const std::function<void()>& work);

}  // namespace ploxen
