#include "desktop/host/bridge_script.h"

namespace tarnix::host {

// Requests travel as one JSON text {cmd, args}; replies come back as the JSON
// text of {ok: true, value} or {ok: false, error}, which invoke() parses (so
// the value's members keep the order the program wrote them in) and turns
// into a resolved or rejected Promise. The channel is taken once, before the page's
// own scripts run, so that later changes to window.webkit do not reach it.
const std::string& bridge_script() {
  static const std::string script = R"JS((function () {
  'use strict';
  if (window.__TARNIX__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tarnix;
  var post = channel ? channel.postMessage.bind(channel) : null;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  function textOf(error) {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  }
  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      if (!post) { reject('The desk bridge is not available'); return; }
      var message;
      try {
        message = stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(textOf(error));
        return;
      }
      post(message).then(function (text) {
        var reply = null;
        try { reply = typeof text === 'string' ? parse(text) : null; } catch (error) { reply = null; }
        if (reply && reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
        else reject(reply && typeof reply.error === 'string' ? reply.error : 'Malformed reply from the desk');
      }, function (error) { reject(textOf(error)); });
    });
  }
  Object.defineProperty(window, '__TARNIX__', {
    value: Object.freeze({ invoke: invoke }),
    writable: false, configurable: false, enumerable: false
  });
})();
)JS";
  return script;
}

// The channel is taken once, before the page's own scripts run. A reply whose
// id is not waiting (a second reply, or one made up by the page) is ignored.
const std::string& webview2_bridge_script() {
  static const std::string script = R"JS((function () {
  'use strict';
  if (window !== window.top || window.__TARNIX__) return;
  var webview = window.chrome && window.chrome.webview;
  var post = webview ? webview.postMessage.bind(webview) : null;
  var stringify = JSON.stringify;
  var waiting = Object.create(null);
  var nextId = 1;
  function textOf(error) {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  }
  if (webview) {
    webview.addEventListener('message', function (event) {
      var reply = event.data;
      if (!reply || typeof reply !== 'object' || typeof reply.id !== 'number') return;
      var call = waiting[reply.id];
      if (!call) return;
      delete waiting[reply.id];
      if (reply.ok === true) call.resolve(reply.value === undefined ? null : reply.value);
      else call.reject(typeof reply.error === 'string' ? reply.error : 'Malformed reply from the desk');
    });
  }
  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      if (!post) { reject('The desk bridge is not available'); return; }
      var body;
      try {
        body = stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(textOf(error));
        return;
      }
      var id = nextId++;
      waiting[id] = { resolve: resolve, reject: reject };
      try {
        post('{"id":' + id + ',' + body.slice(1));
      } catch (error) {
        delete waiting[id];
        reject(textOf(error));
      }
    });
  }
  Object.defineProperty(window, '__TARNIX__', {
    value: Object.freeze({ invoke: invoke }),
    writable: false, configurable: false, enumerable: false
  });
})();
)JS";
  return script;
}

}  // namespace tarnix::host
