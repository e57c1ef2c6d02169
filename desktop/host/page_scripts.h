// The small scripts that the host's two facilities add to every document of
// the window `main`, the same on every platform.
#pragma once

#include <string>

namespace tarnix::host {

// The opener's: links with target "_blank" to http(s), mailto: or tel: go to
// plugin:shell|open.
const std::string& link_page_script();

// The folder picker's: window.alert and window.confirm become calls of its
// message and confirm commands.
const std::string& dialog_page_script();

}  // namespace tarnix::host
