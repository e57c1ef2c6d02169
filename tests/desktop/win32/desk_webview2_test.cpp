// The real desk program under Wine on the fake WebView2 runtime
// (fake_webview2/): its start-up road, the page files it serves, the
// navigations and windows it refuses, the messages it answers, every way
// start-up can fail, and its window closing. Needs a display and the paths
// in TARNIX_DESK_EXE, TARNIX_FAKE_WEBVIEW2 and TARNIX_PAGE_SOURCE.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktop/win32/fake_desk.h"
#include "webview2_mingw.h"

namespace tarnix::fake_desk {
namespace {

namespace fs = std::filesystem;

std::string local_app_data() {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) out = narrow(path);
  CoTaskMemFree(path);
  return out;
}

fs::path page_source() {
  const char* source = std::getenv("TARNIX_PAGE_SOURCE");
  return source ? fs::path(windows_path(source)) : fs::path();
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The index of the first entry that `match` takes, or the log's size.
std::size_t index_of(const std::vector<json>& log, const std::function<bool(const json&)>& match) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (match(log[i])) return i;
  }
  return log.size();
}

std::vector<std::string> not_implemented(Desk& desk) {
  std::vector<std::string> out;
  for (const json& entry : desk.all([](const json& e) { return e.value("answer", "") != ""; })) {
    out.push_back(entry.value("call", "") + " " + entry.value("iid", ""));
  }
  return out;
}

// A request of the page as the bridge script writes it: the id first.
json request(int id, const std::string& cmd, const json& args = json::object()) {
  return "{\"id\":" + std::to_string(id) + ",\"cmd\":" + json(cmd).dump() + ",\"args\":" + args.dump() + "}";
}

// The replies that reached a document of the page, in the order they did.
std::vector<json> page_messages(Desk& desk) {
  std::vector<json> out;
  for (const json& entry : desk.all([](const json& e) { return is_event(e, "page message"); })) {
    out.push_back(entry.at("data"));
  }
  return out;
}

// The reply with `id` (a null when there is none). Requests that cannot be
// read, or come from another page, are answered at once; commands in their
// turn.
json reply_with_id(const std::vector<json>& replies, int id) {
  for (const json& reply : replies) {
    if (reply.value("id", 0) == id) return reply;
  }
  return nullptr;
}

bool wait_for_replies(Desk& desk, std::size_t count) {
  return !desk.wait_for([&](const json&) { return page_messages(desk).size() >= count; }).is_null();
}

TEST(DeskOnWebView2, StartsUpAlongTheRoadTheSdkDescribes) {
  Desk desk;
  ASSERT_TRUE(desk.started());
  json document = desk.wait_for_page();
  ASSERT_FALSE(document.is_null()) << desk.error_output();
  const std::vector<json> log = desk.log();
  auto at = [&](const std::string& call) { return index_of(log, [&](const json& e) { return is_call(e, call); }); };

  // The runtime is asked for first; then the environment, with the web
  // view's data under the user's local application data.
  EXPECT_LT(at("GetAvailableCoreWebView2BrowserVersionString"), at("CreateCoreWebView2EnvironmentWithOptions"));
  const json environment = log.at(at("CreateCoreWebView2EnvironmentWithOptions"));
  EXPECT_EQ(environment.value("user_data_folder", ""), local_app_data() + "\\com.tarnix.app");
  EXPECT_LT(at("CreateCoreWebView2EnvironmentWithOptions"), at("CreateCoreWebView2Controller"));
  EXPECT_LT(at("CreateCoreWebView2Controller"), at("get_CoreWebView2"));

  // One filter: every request of the page's origin goes to the host.
  const auto filters = desk.all([](const json& e) { return is_call(e, "AddWebResourceRequestedFilter"); });
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].value("uri", ""), std::string(kOrigin) + "/*");
  EXPECT_EQ(filters[0].value("context", -1), static_cast<int>(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL));

  for (const char* event : {"add_WebResourceRequested", "add_NavigationStarting", "add_FrameNavigationStarting",
                            "add_NewWindowRequested", "add_WebMessageReceived", "add_NavigationCompleted"}) {
    EXPECT_LT(at(event), at("Navigate")) << event;
  }
  // The host's scripts (the bridge's and each facility's), top frame only.
  const auto scripts = desk.all([](const json& e) { return is_call(e, "AddScriptToExecuteOnDocumentCreated"); });
  EXPECT_GE(scripts.size(), 3u);
  for (const json& script : scripts) EXPECT_TRUE(script.value("top_frame_only", false)) << script;

  // The page is loaded once every script is ready (the SDK: once its
  // completion handler has run), so its first document has them all.
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const std::size_t ready =
        index_of(log, [&](const json& e) { return is_event(e, "script ready") && e["script"] == i + 1; });
    EXPECT_LT(ready, at("Navigate")) << "script " << i + 1;
  }
  EXPECT_EQ(document["scripts"].size(), scripts.size()) << document;
  EXPECT_EQ(document.value("scripts_not_ready", -1), 0) << document;
  EXPECT_LT(at("add_ProcessFailed"), at("Navigate"));
  // The page has the focus, as the window has.
  EXPECT_LT(at("get_CoreWebView2"), at("MoveFocus"));

  // The page, served by the host.
  EXPECT_EQ(log.at(at("Navigate")).value("uri", ""), kPage);
  const json served = desk.wait_for([](const json& e) { return is_event(e, "response") && e["uri"] == kPage; });
  ASSERT_FALSE(served.is_null());
  EXPECT_EQ(served["response"].value("status", 0), 200);
  EXPECT_EQ(desk.all([](const json& e) { return is_event(e, "network request"); }).size(), 0u);
  EXPECT_EQ(not_implemented(desk), std::vector<std::string>{});
}

// What a desktop program's web view offers: no browser menu, browser keys,
// pinch zoom, autofill or saved passwords, no host objects; the page's
// scripts and messages.
TEST(DeskOnWebView2, TheDocumentHasTheSettingsOfADesktopProgram) {
  Desk desk;
  json document = desk.wait_for_page();
  ASSERT_FALSE(document.is_null()) << desk.error_output();
  const json& settings = document["settings"];
  const std::pair<const char*, bool> expected[] = {
      {"AreDefaultContextMenusEnabled", false},
      {"AreBrowserAcceleratorKeysEnabled", false},
      {"IsPinchZoomEnabled", false},
      {"IsZoomControlEnabled", false},
      {"IsGeneralAutofillEnabled", false},
      {"IsPasswordAutosaveEnabled", false},
      {"AreHostObjectsAllowed", false},
      {"IsStatusBarEnabled", false},
      {"AreDevToolsEnabled", false},
      {"IsScriptEnabled", true},
      {"IsWebMessageEnabled", true},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(settings.value(name, !value), value) << name;
}

TEST(DeskOnWebView2, ServesEveryPageFileWithItsTypeAndTheBuildsBytes) {
  const fs::path source = page_source();
  ASSERT_FALSE(source.empty()) << "TARNIX_PAGE_SOURCE is not set";
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  const std::string document = read_file((source / "index.html").wstring());
  ASSERT_FALSE(document.empty());

  struct Expected {
    std::string path;
    std::string type;
    std::string bytes;
  };
  std::vector<Expected> cases;
  for (const auto& file : fs::recursive_directory_iterator(source)) {
    if (!file.is_regular_file()) continue;
    std::string path = fs::relative(file.path(), source).generic_string();
    const std::string extension = file.path().extension().string();
    const std::string type = extension == ".html"  ? "text/html"
                             : extension == ".js"  ? "text/javascript"
                             : extension == ".css" ? "text/css"
                             : extension == ".png" ? "image/png"
                                                   : "";
    ASSERT_FALSE(type.empty()) << "a page file of an unknown type: " << path;
    cases.push_back({"/" + path, type, read_file(file.path().wstring())});
  }
  ASSERT_GE(cases.size(), 2u);
  // Paths that are no file answer the document, as a document.
  cases.push_back({"/versions", "text/html", document});
  cases.push_back({"/assets/no-such-file.js", "text/html", document});
  cases.push_back({"/", "text/html", document});

  for (const Expected& expected : cases) {
    const std::string uri = kOrigin + expected.path;
    std::size_t from = desk.log().size();
    ASSERT_TRUE(desk.send({{"do", "request"}, {"uri", uri}}));
    const json served = desk.wait_for([&](const json& e) { return is_event(e, "response") && e["uri"] == uri; }, from);
    ASSERT_FALSE(served.is_null()) << uri;
    const json& response = served["response"];
    ASSERT_TRUE(response.is_object()) << served;
    EXPECT_EQ(response.value("status", 0), 200) << uri;
    EXPECT_EQ(response.value("reason", ""), "OK") << uri;
    const std::string headers = response.value("headers", "");
    EXPECT_NE(headers.find("Content-Type: " + expected.type), std::string::npos) << uri << ": " << headers;
    EXPECT_NE(headers.find(std::string("Access-Control-Allow-Origin: ") + kOrigin), std::string::npos) << headers;
    EXPECT_EQ(headers.find("Content-Security-Policy"), std::string::npos) << headers;
    const std::string body = read_file(wide(response.value("body", "")));
    EXPECT_TRUE(body == expected.bytes) << uri << ": " << body.size() << " bytes, the build's "
                                        << expected.bytes.size();
  }
}

TEST(DeskOnWebView2, RefusesForeignNavigationsAndNewWindows) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  struct Case {
    const char* what;
    std::string uri;
    bool allowed;
  };
  const Case cases[] = {
      {"navigate", "https://example.com/", false},
      {"navigate", "http://tarnix.localhost.example.com/index.html", false},
      {"navigate", "file:///C:/users/dropped.txt", false},
      {"frame_navigate", "https://example.com/frame.html", false},
      {"navigate", std::string(kPage) + "#/versions", true},
  };
  for (const Case& c : cases) {
    const std::size_t from = desk.log().size();
    ASSERT_TRUE(desk.send({{"do", c.what}, {"uri", c.uri}}));
    const std::string event = std::string(c.what) == "navigate" ? "NavigationStarting" : "FrameNavigationStarting";
    const json started = desk.wait_for([&](const json& e) { return is_event(e, event) && e["uri"] == c.uri; }, from);
    ASSERT_FALSE(started.is_null()) << c.uri;
    EXPECT_EQ(started.value("cancelled", c.allowed), !c.allowed) << c.uri;
  }
  for (const char* uri : {"https://example.com/", "http://tarnix.localhost/index.html"}) {
    const std::size_t from = desk.log().size();
    ASSERT_TRUE(desk.send({{"do", "new_window"}, {"uri", uri}}));
    const json opened = desk.wait_for_event("new window", from);
    ASSERT_FALSE(opened.is_null());
    EXPECT_EQ(opened.value("outcome", ""), "refused") << uri;
  }
}

TEST(DeskOnWebView2, AnswersCommandsInArrivalOrderWithTheirIds) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  const std::vector<std::pair<std::string, bool>> commands = {
      {"get_config_path", true},          {"no_such_command", false},  {"list_versions", true},
      {"plugin:window|set_title", false}, {"get_current_alias", true}, {"get_env_status", true},
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    ASSERT_TRUE(desk.post_message(request(static_cast<int>(i) + 1, commands[i].first)));
  }
  ASSERT_TRUE(wait_for_replies(desk, commands.size())) << desk.error_output();
  const std::vector<json> replies = page_messages(desk);
  ASSERT_EQ(replies.size(), commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(replies[i].value("id", 0), static_cast<int>(i) + 1) << replies[i];
    EXPECT_EQ(replies[i].value("ok", !commands[i].second), commands[i].second) << replies[i];
  }
  EXPECT_EQ(replies[1].value("error", ""), "Command no_such_command not found");
}

// The page may post any JSON value; a request that is not a string is
// still answered with its id.
TEST(DeskOnWebView2, AnswersARequestPostedAsAnObjectWithItsId) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  ASSERT_TRUE(desk.post_message(json{{"id", 7}, {"cmd", "get_config_path"}, {"args", json::object()}}));
  ASSERT_TRUE(desk.post_message(json{{"id", 8}, {"cmd", 12}}));
  ASSERT_TRUE(wait_for_replies(desk, 2));
  const std::vector<json> replies = page_messages(desk);
  EXPECT_EQ(reply_with_id(replies, 7).value("ok", false), true) << json(replies).dump();
  EXPECT_EQ(reply_with_id(replies, 8).value("ok", true), false) << json(replies).dump();
}

TEST(DeskOnWebView2, RefusesMessagesFromAnotherOrigin) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  ASSERT_TRUE(desk.post_message(request(1, "get_config_path"), "https://example.com/"));
  ASSERT_TRUE(desk.post_message(request(2, "get_config_path"), "http://tarnix.localhost.example.com/"));
  ASSERT_TRUE(desk.post_message(request(3, "get_config_path")));
  ASSERT_TRUE(wait_for_replies(desk, 3));
  const std::vector<json> replies = page_messages(desk);
  EXPECT_EQ(reply_with_id(replies, 1).value("ok", true), false) << json(replies).dump();
  EXPECT_EQ(reply_with_id(replies, 2).value("ok", true), false) << json(replies).dump();
  EXPECT_EQ(reply_with_id(replies, 3).value("ok", false), true) << json(replies).dump();
}

TEST(DeskOnWebView2, ClosingTheWindowEndsTheProgram) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  HWND window = desk.window();
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(desk.exit_code(), 0u) << desk.error_output();
  const json closed = desk.wait_for_call("Close");
  ASSERT_FALSE(closed.is_null());
  EXPECT_FALSE(closed.value("inside_host_callback", true));
}

// The facilities work away from the main thread; their replies reach the
// web view on it (the fake refuses a call from another thread).
TEST(DeskOnWebView2, TheOpenerAndTheFolderPickerReplyOnTheMainThread) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  HWND window = desk.window();
  ASSERT_TRUE(desk.post_message(request(1, "plugin:shell|open", {{"path", "C:\\no such folder\\at all"}})));
  ASSERT_TRUE(desk.post_message(
      request(2, "plugin:dialog|open", {{"options", {{"directory", true}, {"title", "Select JDK root folder"}}}})));
  // The picker, once it is up and holds the window.
  HWND picker = nullptr;
  ASSERT_FALSE(desk.wait_for([&](const json&) {
                     picker = FindWindowW(L"#32770", L"Select JDK root folder");
                     return picker && IsWindowVisible(picker) && !IsWindowEnabled(window);
                   })
                   .is_null());
  PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(wait_for_replies(desk, 2));
  const std::vector<json> replies = page_messages(desk);
  EXPECT_EQ(reply_with_id(replies, 1).value("ok", true), false) << json(replies).dump();
  const json cancelled = reply_with_id(replies, 2);
  EXPECT_EQ(cancelled.value("ok", false), true) << cancelled;
  EXPECT_TRUE(cancelled.contains("value") && cancelled["value"].is_null()) << cancelled;
  EXPECT_EQ(desk.all([](const json& e) { return is_event(e, "call off the UI thread"); }).size(), 0u);
}

// Replies belong to the document that asked: requests that wait when the
// page is reloaded are not answered in the new document, whose bridge
// counts its ids from 1 again. Here the runtime commits the new document in
// the same turn as it delivered the requests, before any reply can exist.
TEST(DeskOnWebView2, ARequestOfTheDocumentBeforeIsNotAnsweredInTheReloadedOne) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  json batch = json::array();
  for (int id = 1; id <= 20; ++id) {
    batch.push_back({{"do", "message"}, {"source", kPage}, {"message", request(id, "list_versions")}});
  }
  batch.push_back({{"do", "reload"}, {"at_once", true}});
  ASSERT_TRUE(desk.send({{"do", "batch"}, {"commands", batch}}));
  const json reloaded =
      desk.wait_for([](const json& e) { return is_event(e, "document") && e.value("number", 0) == 2; });
  ASSERT_FALSE(reloaded.is_null());

  // The new document's first request: its reply comes after whatever the
  // requests before could have caused, as commands run in arrival order.
  ASSERT_TRUE(desk.post_message(request(1, "get_config_path")));
  const json answered = desk.wait_for([](const json& e) { return is_event(e, "page message"); });
  ASSERT_FALSE(answered.is_null());
  std::vector<json> in_new_document;
  for (const json& e : desk.all([](const json& e) { return is_event(e, "page message"); })) {
    if (e.value("document", 0) == 2) in_new_document.push_back(e.at("data"));
  }
  ASSERT_EQ(in_new_document.size(), 1u) << json(in_new_document).dump();
  EXPECT_EQ(in_new_document[0].value("id", 0), 1);
  EXPECT_TRUE(in_new_document[0].at("value").is_string()) << in_new_document[0];
}

// The web view hears of the window's moves, focus and minimising, as the
// SDK asks.
TEST(DeskOnWebView2, TellsTheWebViewOfTheWindowsMovesFocusAndMinimising) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  HWND window = desk.window();
  ASSERT_NE(window, nullptr);

  std::size_t from = desk.log().size();
  SetWindowPos(window, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_FALSE(desk.wait_for_call("NotifyParentWindowPositionChanged", from).is_null());

  from = desk.log().size();
  ShowWindow(window, SW_MINIMIZE);
  const json hidden = desk.wait_for_call("put_IsVisible", from);
  ASSERT_FALSE(hidden.is_null());
  EXPECT_EQ(hidden.value("value", true), false);

  from = desk.log().size();
  ShowWindow(window, SW_RESTORE);
  const json shown = desk.wait_for_call("put_IsVisible", from);
  ASSERT_FALSE(shown.is_null());
  EXPECT_EQ(shown.value("value", false), true);
  EXPECT_FALSE(desk.wait_for_call("MoveFocus", from).is_null());
}

// A renderer that ends or hangs gets the page again, with the host's
// scripts; a browser process that ends ends the program.
TEST(DeskOnWebView2, ReloadsThePageWhenItsRendererFails) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  const std::size_t scripts =
      desk.all([](const json& e) { return is_call(e, "AddScriptToExecuteOnDocumentCreated"); }).size();
  for (const char* kind : {"render_exited", "render_unresponsive"}) {
    std::size_t from = desk.log().size();
    ASSERT_TRUE(desk.send({{"do", "process_failed"}, {"kind", kind}}));
    std::size_t reload = 0;
    ASSERT_FALSE(desk.wait_for_call("Reload", from, &reload).is_null()) << kind;
    const json document =
        desk.wait_for([](const json& e) { return is_event(e, "document") && !e.value("error_page", true); }, reload);
    ASSERT_FALSE(document.is_null()) << kind;
    EXPECT_EQ(document.value("uri", ""), kPage);
    EXPECT_EQ(document["scripts"].size(), scripts);
  }
  ASSERT_TRUE(desk.post_message(request(1, "get_config_path")));
  EXPECT_TRUE(wait_for_replies(desk, 1));
}

TEST(DeskOnWebView2, EndsWith101WhenTheBrowserProcessEnds) {
  Desk desk;
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  ASSERT_TRUE(desk.send({{"do", "process_failed"}, {"kind", "browser_exited"}}));
  EXPECT_EQ(desk.exit_code(), 101u);
  EXPECT_EQ(desk.error_output().rfind("Failed to setup app: the web view's browser process ended", 0), 0u)
      << desk.error_output();
}

TEST(DeskOnWebView2, StartsWhenTheEnvironmentIsMadeInsideTheCall) {
  Desk desk("inside:CreateCoreWebView2EnvironmentWithOptions");
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
}

// Each way start-up can fail ends the program with the host's line and 101:
// never a hang, a crash or a window left blank.
struct Failure {
  const char* scenario;
  const char* os_error;  // the end of the line
};

class StartUpFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(StartUpFailure, EndsWithTheHostsLineAnd101) {
  Desk desk(GetParam().scenario);
  ASSERT_TRUE(desk.started());
  EXPECT_EQ(desk.exit_code(), 101u) << desk.error_output();
  const std::string err = desk.error_output();
  EXPECT_TRUE(starts_with(err, "Failed to setup app: ")) << err;
  EXPECT_NE(err.find(GetParam().os_error), std::string::npos) << err;
  EXPECT_EQ(desk.all([](const json& e) { return is_event(e, "document"); }).size(), 0u);
  // The web view is closed after the callback that failed has returned.
  for (const json& close : desk.all([](const json& e) { return is_call(e, "Close"); })) {
    EXPECT_FALSE(close.value("inside_host_callback", true)) << close;
  }
}

INSTANTIATE_TEST_SUITE_P(Fake, StartUpFailure,
                         ::testing::Values(Failure{"fail:CreateCoreWebView2EnvironmentWithOptions", "(os error 5)"},
                                           Failure{"late:CreateCoreWebView2EnvironmentWithOptions", "(os error 5023)"},
                                           Failure{"late:CreateCoreWebView2Controller", "(os error 5023)"},
                                           Failure{"inside:CreateCoreWebView2EnvironmentWithOptions,"
                                                   "late:CreateCoreWebView2EnvironmentWithOptions",
                                                   "(os error 5023)"},
                                           Failure{"fail:CreateCoreWebView2Controller", "(os error 5)"},
                                           Failure{"fail:get_CoreWebView2", "(os error 5)"},
                                           Failure{"fail:get_Settings", "(os error 5)"},
                                           Failure{"fail:AddWebResourceRequestedFilter", "(os error 5)"},
                                           Failure{"fail:add_WebResourceRequested", "(os error 5)"},
                                           Failure{"fail:add_NavigationStarting", "(os error 5)"},
                                           Failure{"fail:add_FrameNavigationStarting", "(os error 5)"},
                                           Failure{"fail:add_NewWindowRequested", "(os error 5)"},
                                           Failure{"fail:add_WebMessageReceived", "(os error 5)"},
                                           Failure{"fail:add_NavigationCompleted", "(os error 5)"},
                                           Failure{"fail:add_ProcessFailed", "(os error 5)"},
                                           Failure{"fail:AddScriptToExecuteOnDocumentCreated", "(os error 5)"},
                                           Failure{"late:AddScriptToExecuteOnDocumentCreated", "(os error 5023)"},
                                           Failure{"fail:Navigate", "(os error 5)"}));

TEST(DeskOnWebView2, StartsThroughTheSdksLoaderWithTheFakeAsItsRuntime) {
  Desk desk("", Runtime::kSdkLoader);
  ASSERT_TRUE(desk.started());
  ASSERT_FALSE(desk.wait_for_page().is_null()) << desk.error_output();
  // The loader called the runtime's own entry, which then made the
  // environment with the folder the program gave.
  EXPECT_FALSE(desk.wait_for_call("CreateWebViewEnvironmentWithOptionsInternal").is_null());
  const json environment = desk.wait_for_call("CreateCoreWebView2EnvironmentWithOptions");
  EXPECT_EQ(environment.value("user_data_folder", ""), local_app_data() + "\\com.tarnix.app");
  ASSERT_TRUE(desk.post_message(request(1, "get_config_path")));
  ASSERT_TRUE(wait_for_replies(desk, 1));
  EXPECT_EQ(page_messages(desk)[0].value("ok", false), true);
  EXPECT_EQ(not_implemented(desk), std::vector<std::string>{});
}

// The SDK's loader between the program and the runtime (it tries an
// environment that failed at once again, and words a late failure its own
// way): start-up still ends with the host's line and 101.
TEST(DeskOnWebView2, AFailedEnvironmentThroughTheSdksLoaderEndsWith101) {
  for (const char* scenario :
       {"fail:CreateCoreWebView2EnvironmentWithOptions", "late:CreateCoreWebView2EnvironmentWithOptions"}) {
    Desk desk(scenario, Runtime::kSdkLoader);
    ASSERT_TRUE(desk.started());
    EXPECT_EQ(desk.exit_code(), 101u) << scenario << ": " << desk.error_output();
    EXPECT_TRUE(starts_with(desk.error_output(), "Failed to setup app: ")) << scenario << ": " << desk.error_output();
    EXPECT_FALSE(desk.wait_for_call("CreateWebViewEnvironmentWithOptionsInternal").is_null()) << scenario;
  }
}

}  // namespace
}  // namespace tarnix::fake_desk
