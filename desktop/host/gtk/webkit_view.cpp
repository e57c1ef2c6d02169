/*
 * Connects a WebKitGTK web view to the host's WebViewEvents. Requests for the page scheme are
 * answered from page_file_requested, and bridge messages go to message_received with a sink that
 * replies once. Navigation decisions and load commits are forwarded as well. register_page_origin
 * installs the scheme on the shared web context. WebKitView owns the view and its content manager,
 * and it disconnects its handlers before releasing them.
 */
#include "desktop/host/gtk/webkit_view.h"

#include <libsoup/soup.h>

#include <memory>
#include <utility>

#include "desktop/host/bridge_script.h"
#include "desktop/host/host.h"
#include "desktop/host/origin.h"

namespace tarnix::host::gtk {
namespace {

void serve_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& events = *static_cast<WebViewEvents*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  PageAnswer answer = events.page_file_requested(uri ? uri : "");
  if (!answer.ok) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", answer.error.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The size is read before the content is moved out. The string then lives on the heap, so GBytes
  // serves it without a copy and deletes it when the last reference goes.
  gsize size = answer.content.size();
  auto* moved = new std::string(std::move(answer.content));
  GBytes* bytes = g_bytes_new_with_free_func(
      moved->data(), moved->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, moved);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  // The stream now holds the bytes, and the response holds the stream, so both local references
  // can be dropped.
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Holds WebKit's reply object until the one reply is sent.
class PendingReply {
 public:
  // Both references are kept so the reply and its JavaScript context outlive the signal handler
  // when the command answers later.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(js_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // The reply travels as its JSON text, which the page's call function
  // parses: a value built here would be rebuilt by WebKit's transport, which
  // does not keep the order of an object's members.
  void send(const std::string& text) {
    JSCValue* value = jsc_value_new_string(js_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
};

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  auto& events = *static_cast<WebViewEvents*>(g_object_get_data(G_OBJECT(view), "tarnix-events"));
  // Shared ownership lets copies of the sink go to later work; the reply objects are released with
  // the last copy.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  ReplySink sink = [pending](std::string text) { pending->send(text); };
  const char* page_uri = webkit_web_view_get_uri(view);
  std::string text;
  // A message that is not a string reaches the events as empty text.
  if (jsc_value_is_string(message)) {
    char* chars = jsc_value_to_string(message);
    text = chars;
    g_free(chars);
  }
  events.message_received(page_uri ? page_uri : "", text, sink);
  // Returning TRUE tells WebKit that the reply will come through the kept reply object, possibly
  // after this handler returns.
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& events = *static_cast<WebViewEvents*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A null URI, or one the events refuse, is ignored.
      if (uri && events.navigation_allowed(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    // New windows are always refused; other decision types return FALSE and get WebKit's default
    // handling.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
    default: return FALSE;
  }
}

GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A load of the top frame reaches its new document once it is committed; a
// change of the fragment alone is no load.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebViewEvents*>(data)->document_started();
}

}  // namespace

void post_to_main(std::function<void()> task) {
  // The destroy notify deletes the heap copy of the task once the source is removed, whether or
  // not it ran.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void register_page_origin(WebKitWebContext* context, WebViewEvents& events) {
  std::string scheme(kPageScheme);
  // No destroy function is given, so the events must outlive the scheme's use.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_request, &events, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

WebKitView::WebKitView(WebKitWebContext* context, WebViewEvents& events)
    : events_(events), manager_(webkit_user_content_manager_new()) {
  // ref_sink takes the floating reference, so the destructor's unref releases the view.
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager_, nullptr));
  g_object_ref_sink(view_);
  // on_bridge_message finds the events through this key, because its data pointer is the view.
  g_object_set_data(G_OBJECT(view_), "tarnix-events", &events_);
  std::string channel(kBridgeChannel);
  g_signal_connect(manager_, ("script-message-with-reply-received::" + channel).c_str(), G_CALLBACK(on_bridge_message),
                   view_);
  // A throw means the destructor will not run, so the two objects are released here.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager_, channel.c_str(), nullptr)) {
    g_object_unref(view_);
    g_object_unref(manager_);
    throw HostError("the bridge's message handler could not be registered");
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), &events_);
  g_signal_connect(view_, "create", G_CALLBACK(on_create_web_view), nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), &events_);
}

WebKitView::~WebKitView() {
  // Disconnecting first keeps callbacks from reaching events_ or the view during teardown.
  g_signal_handlers_disconnect_by_data(manager_, view_);
  g_signal_handlers_disconnect_by_data(view_, &events_);
  g_object_unref(view_);
  g_object_unref(manager_);
}

void WebKitView::add_document_script(const std::string& source) {
  // Scripts go only into top-frame documents under the page origin, at document start, before the
  // page's own scripts.
  static const std::string kPages = std::string(kPageOrigin) + "/*";
  const char* const allow[] = {kPages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager_, script);
  webkit_user_script_unref(script);
}

void WebKitView::load_url(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }

}  // namespace tarnix::host::gtk
