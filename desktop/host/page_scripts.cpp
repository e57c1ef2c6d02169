#include "desktop/host/page_scripts.h"

namespace tarnix::host {

// Once the document is ready, a click on (or inside) a link to an address
// that opens in a new window goes to the opener instead of the web view.
const std::string& link_page_script() {
  static const std::string script = R"JS((function () {
  'use strict';
  function onClick(event) {
    var node = event.target;
    while (node && !(node.tagName && node.tagName.toLowerCase() === 'a')) node = node.parentNode;
    if (!node || !node.href || node.target !== '_blank') return;
    var href = node.href;
    if (!/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
    event.preventDefault();
    window.__TARNIX__.invoke('plugin:shell|open', { path: href }).catch(function () {});
  }
  function install() { document.body.addEventListener('click', onClick); }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', install);
  else install();
})();
)JS";
  return script;
}

// window.alert and window.confirm go to the folder picker's message and
// confirm commands, which the page is not granted: they are refused and show
// nothing.
const std::string& dialog_page_script() {
  static const std::string script = R"JS((function () {
  'use strict';
  window.alert = function (message) {
    window.__TARNIX__.invoke('plugin:dialog|message', { message: String(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return window.__TARNIX__.invoke('plugin:dialog|confirm', { message: String(message) });
  };
})();
)JS";
  return script;
}

}  // namespace tarnix::host
