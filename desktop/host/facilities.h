// The two facilities that the desk registers with its host.
#pragma once

#include "desktop/host/host.h"

namespace tarnix::host {

// "shell": `open` hands a path or an address to the system's default handler
// (GIO; never a shell), within the opener's scope.
Facility shell_facility();

// "dialog": `open` shows the system's file or folder chooser, modal to the
// window, without blocking the main loop; it answers the path or null.
Facility dialog_facility();

}  // namespace tarnix::host
