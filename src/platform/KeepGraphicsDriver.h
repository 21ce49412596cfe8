#pragma once

namespace ploxen {

// Under the sanitizer build, keeps Mesa's DRI driver (swrast_dri.so on Xvfb) mapped until the
// process ends. Qt closes the display as the application object goes, and Mesa then unloads its
// driver with the driver's globals, so the leak check that runs after that no longer sees what
// those globals still held and reports it lost, with a stack in a module it cannot name. Call it
// while the application object is still alive; elsewhere it does nothing.
void keepGraphicsDriverLoaded();

}  // namespace ploxen
