// The Win32 host under Wine and Xvfb, with a fake web view behind the seam:
// the real window (its client size at 96 and 144 DPI, smallest size, frame,
// place and icon), the message loop, commands run in arrival order off the
// main thread with their replies back on it, page files through the shared resolver, messages from
// another origin refused, foreign navigation cancelled, the folder picker
// driven through its dialog, and the opener with a file type of the prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/commands/dispatch.h"
#include "desktop/host/bridge_script.h"
#include "desktop/host/facilities.h"
#include "desktop/host/origin.h"
#include "desktop/host/page_files.h"
#include "desktop/host/startup.h"
#include "desktop/host/win32/main_window.h"
#include "desktop/host/win32/text.h"
#include "desktop/host/win32/web_resource.h"
#include "desktop/host/win32/win32_host.h"

namespace tarnix::host {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::string kOrigin(kPageOrigin);

// Waits, with the loop of this thread running, until `done` or the deadline
// (a guard against a hang, not a measure).
bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// Waits for an event that another thread or program sets; the limit only
// guards against a hang.
bool wait_for_event(HANDLE event) { return WaitForSingleObject(event, 60 * 1000) == WAIT_OBJECT_0; }

WindowConfig main_window_config() { return create_app_context({}).windows.at(0); }

class Win32Window : public ::testing::TestWithParam<UINT> {};

TEST_P(Win32Window, HasTheDesksSizeFrameCentreAndIcon) {
  const UINT dpi = GetParam();
  WindowConfig config = main_window_config();
  const WindowIcon pixels = default_window_icon();
  win32::MainWindow window(config, &pixels, dpi);
  HWND handle = window.handle();
  ASSERT_NE(handle, nullptr);

  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right - client.left, MulDiv(1100, static_cast<int>(dpi), 96));
  EXPECT_EQ(client.bottom - client.top, MulDiv(700, static_cast<int>(dpi), 96));

  // The smallest size the window takes: its frame around a 900 x 580 client area.
  RECT outer{};
  GetWindowRect(handle, &outer);
  const LONG frame_x = (outer.right - outer.left) - (client.right - client.left);
  const LONG frame_y = (outer.bottom - outer.top) - (client.bottom - client.top);
  MINMAXINFO limits{};
  SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x - frame_x, MulDiv(900, static_cast<int>(dpi), 96));
  EXPECT_EQ(limits.ptMinTrackSize.y - frame_y, MulDiv(580, static_cast<int>(dpi), 96));

  LONG style = GetWindowLongW(handle, GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "resizable by its border";
  for (LONG wanted : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) EXPECT_EQ(style & wanted, wanted);
  EXPECT_TRUE(IsWindowVisible(handle));

  wchar_t title[64] = {};
  GetWindowTextW(handle, title, 64);
  EXPECT_EQ(std::wstring(title), L"Tarnix Desk");

  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_NEAR((outer.left + outer.right) / 2.0, (area.left + area.right) / 2.0, 1.0);
  EXPECT_NEAR((outer.top + outer.bottom) / 2.0, (area.top + area.bottom) / 2.0, 1.0);

  auto icon = reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 32);
  EXPECT_EQ(bitmap.bmHeight, 32);
  EXPECT_EQ(bitmap.bmBitsPixel, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

INSTANTIATE_TEST_SUITE_P(AtTwoScales, Win32Window, ::testing::Values(96u, 144u));

// The fake web view: it records what the host asks of it and, once asked to
// load the page, reports the page as loaded from the window's loop.
class FakeChildView final : public win32::ChildWebView {
 public:
  FakeChildView(HWND parent, WebViewEvents& events, std::function<void()> loaded)
      : ChildWebView(parent), events(events), loaded_(std::move(loaded)) {}
  void add_document_script(const std::string& source) override { scripts.push_back(source); }
  void load_url(const std::string& url) override {
    urls.push_back(url);
    win32::post_to_window(parent(), [this] { loaded_(); });
  }
  void set_bounds(const RECT& client) override { bounds = client; }

  WebViewEvents& events;
  std::vector<std::string> scripts;
  std::vector<std::string> urls;
  RECT bounds{};

 private:
  std::function<void()> loaded_;
};

// The host with the program's page files on a fake view, at 96 dpi; `view`
// names the view once the host has made it.
std::unique_ptr<Host> build_fake_host(const HostBuilder& builder, FakeChildView*& view) {
  return win32::build_host(
      builder, create_app_context(embedded_page_files()),
      [&view](HWND parent, WebViewEvents& events, std::function<void()> loaded) {
        auto made = std::make_unique<FakeChildView>(parent, events, std::move(loaded));
        view = made.get();
        return made;
      },
      96);
}

TEST(Win32Host, RunsThePageThroughItsLoopOneRequestAtATimeInArrivalOrder) {
  const DWORD main_thread = GetCurrentThreadId();
  std::vector<std::string> ran, replies;
  std::atomic<bool> handler_on_main_thread{false};
  bool replied_on_main_thread = true;
  FakeChildView* view = nullptr;

  HostBuilder builder = HostBuilder::defaults();
  builder.command_handler([&](const CommandRequest& request) -> std::optional<CommandReply> {
    if (GetCurrentThreadId() == main_thread) handler_on_main_thread = true;
    ran.push_back(request.name);
    return CommandReply{true, R"({"z":")" + request.name + R"(","a":1})"};
  });
  json navigations = json::object();
  PageAnswer root, script;
  builder.on_page_loaded([&](Host& host) {
    // The page: three requests, then one from another origin.
    ReplySink sink = [&](std::string reply) {
      replied_on_main_thread = replied_on_main_thread && GetCurrentThreadId() == main_thread;
      replies.push_back(std::move(reply));
      if (replies.size() == 4) host.quit(7);
    };
    for (int id = 1; id <= 3; ++id) {
      view->events.message_received(kOrigin + "/index.html",
                                    R"({"id":)" + std::to_string(id) + R"(,"cmd":"cmd_)" + std::to_string(id) + R"("})",
                                    sink);
    }
    view->events.message_received("https://example.com/", R"({"id":4,"cmd":"cmd_4"})", sink);
    for (const char* uri : {"https://example.com/", "file:///C:/users/me/dropped.txt", "about:blank"}) {
      navigations[uri] = view->events.navigation_allowed(uri);
    }
    navigations[kOrigin + "/index.html#/versions"] = view->events.navigation_allowed(kOrigin + "/index.html#/versions");
    root = view->events.page_file_requested(kOrigin + "/");
    script = view->events.page_file_requested(kOrigin + "/versions?x=1");
  });

  std::unique_ptr<Host> host = build_fake_host(builder, view);
  EXPECT_EQ(host->run(), 7);

  EXPECT_FALSE(handler_on_main_thread) << "a command ran on the window's thread";
  EXPECT_TRUE(replied_on_main_thread);
  EXPECT_EQ(ran, (std::vector<std::string>{"cmd_1", "cmd_2", "cmd_3"}));
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(json::parse(replies[0]),
            json::parse(R"({"id":4,"ok":false,"error":)" + json(refused_sender_text()).dump() + "}"));
  EXPECT_EQ(replies[1], R"({"id":1,"ok":true,"value":{"z":"cmd_1","a":1}})");
  EXPECT_EQ(replies[2], R"({"id":2,"ok":true,"value":{"z":"cmd_2","a":1}})");
  EXPECT_EQ(replies[3], R"({"id":3,"ok":true,"value":{"z":"cmd_3","a":1}})");
  EXPECT_EQ(navigations, json({{"https://example.com/", false},
                               {"file:///C:/users/me/dropped.txt", false},
                               {"about:blank", false},
                               {kOrigin + "/index.html#/versions", true}}));

  // Page files: the shared resolver, its types and headers, as WebView2 takes them.
  ASSERT_TRUE(root.ok);
  EXPECT_EQ(root.content_type, "text/html");
  EXPECT_EQ(script.content, root.content);  // an unknown path answers the document
  win32::WebResource resource = win32::web_resource(root);
  EXPECT_EQ(resource.status, 200);
  EXPECT_EQ(resource.headers, L"Content-Type: text/html\r\nAccess-Control-Allow-Origin: http://tarnix.localhost");
  EXPECT_EQ(resource.headers.find(L"Content-Security-Policy"), std::wstring::npos);
}

// A JDK folder that the core takes without running its programs (the
// release file gives the version).
fs::path fixture_jdk(const std::string& name) {
  fs::path folder = fs::temp_directory_path() / name;
  fs::create_directories(folder / "bin");
  std::ofstream(folder / "bin" / "java.exe") << "MZ";
  std::ofstream(folder / "bin" / "javac.exe") << "MZ";
  std::ofstream(folder / "release") << "JAVA_VERSION=\"21.0.1\"\nIMPLEMENTOR=\"Test\"\n";
  return folder;
}

// While a command holds the command thread, the window answers, a request
// after it waits its turn, and a close of the window ends the loop only once
// the command has returned (here a real add, which saves config.json).
TEST(Win32Host, StaysLiveWhileACommandRunsAndEndsOnlyOnceItReturned) {
  const fs::path jdk = fixture_jdk("tarnix live jdk");
  const std::optional<CommandReply> config_path = desktop::dispatch_command({"get_config_path", json::object()});
  ASSERT_TRUE(config_path && config_path->ok);
  const fs::path config = win32::wide(json::parse(config_path->body).get<std::string>());
  std::error_code ignored;
  fs::remove(config, ignored);

  HANDLE entered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> saved{false}, loop_ended{false};
  std::mutex ran_mutex;
  std::vector<std::string> ran, replies;
  HostBuilder builder = HostBuilder::defaults();
  builder.command_handler([&](const CommandRequest& request) -> std::optional<CommandReply> {
    {
      std::lock_guard<std::mutex> lock(ran_mutex);
      ran.push_back(request.name);
    }
    if (request.name == "cmd_list") return CommandReply{true, "[]"};
    SetEvent(entered);
    WaitForSingleObject(release, 120 * 1000);
    if (request.name != "add_jdk") return CommandReply{true, "null"};
    std::optional<CommandReply> reply = desktop::dispatch_command(request);
    saved = reply && reply->ok;
    return reply;
  });
  FakeChildView* view = nullptr;
  HWND window = nullptr;
  std::thread user;
  builder.on_page_loaded([&](Host& host) {
    window = win32::main_window(host);
    // The page: a held command and a list after it; once both are answered,
    // an add that is held too.
    auto send = [&](int id, const std::string& cmd, const json& args, ReplySink sink) {
      // The id first, as the page's bridge script writes it.
      view->events.message_received(
          kOrigin + "/index.html",
          "{\"id\":" + std::to_string(id) + ",\"cmd\":" + json(cmd).dump() + ",\"args\":" + args.dump() + "}",
          std::move(sink));
    };
    ReplySink sink = [&, send](std::string reply) {
      replies.push_back(std::move(reply));
      if (replies.size() == 2) {
        send(3, "add_jdk", {{"alias", "added"}, {"path", win32::narrow(jdk.wstring())}},
             [&](std::string late) { replies.push_back(std::move(late)); });
        send(4, "cmd_list", json::object(), [&](std::string late) { replies.push_back(std::move(late)); });
      }
    };
    send(1, "cmd_hold", json::object(), sink);
    send(2, "cmd_list", json::object(), sink);
    user = std::thread([&, window] {
      DWORD_PTR result = 0;
      // The limit only guards against a hang: a window that does not pump
      // messages lets it pass.
      auto answers = [&] {
        return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 60 * 1000, &result) != 0;
      };
      if (!wait_for_event(entered)) return;
      EXPECT_TRUE(answers()) << "the window did not answer while the first command ran";
      SetEvent(release);
      if (!wait_for_event(entered)) return;
      EXPECT_TRUE(answers()) << "the window did not answer while the add ran";
      // The user closes the window: it goes at once, the loop goes on.
      SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 60 * 1000, &result);
      EXPECT_FALSE(IsWindow(window)) << "the window stayed while the add ran";
      EXPECT_FALSE(loop_ended) << "the loop ended while the add ran";
      EXPECT_FALSE(saved);
      SetEvent(release);
    });
  });
  std::unique_ptr<Host> host = build_fake_host(builder, view);
  const int status = host->run();
  loop_ended = true;
  if (user.joinable()) user.join();
  host.reset();
  CloseHandle(entered);
  CloseHandle(release);

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(saved) << "the loop ended before the add returned";
  // In arrival order; the list that waited behind the add when the window
  // closed never ran, and nothing was answered after the close.
  EXPECT_EQ(ran, (std::vector<std::string>{"cmd_hold", "cmd_list", "add_jdk"}));
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], R"({"id":1,"ok":true,"value":null})");
  EXPECT_EQ(replies[1], R"({"id":2,"ok":true,"value":[]})");
  std::ifstream in(config, std::ios::binary);
  const json saved_config = json::parse(in, nullptr, false);
  ASSERT_FALSE(saved_config.is_discarded()) << "config.json is not whole";
  EXPECT_TRUE(saved_config["versions"].contains("added")) << saved_config.dump(2);
}

// A switch runs on the command thread; its environment-change broadcast
// reaches the desk's own window, whose thread answers it.
TEST(Win32Host, ASwitchOnTheCommandThreadBroadcastsToTheLiveWindow) {
  const fs::path jdk = fixture_jdk("tarnix switched jdk");
  static std::atomic<bool> heard{false};
  static WNDPROC previous = nullptr;
  HostBuilder builder = HostBuilder::defaults();
  builder.command_handler([](const CommandRequest& request) { return desktop::dispatch_command(request); });
  FakeChildView* view = nullptr;
  std::vector<std::string> replies;
  builder.on_page_loaded([&](Host& host) {
    HWND window = win32::main_window(host);
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT message, WPARAM wp, LPARAM lp) -> LRESULT {
          if (message == WM_SETTINGCHANGE && lp && std::wstring(reinterpret_cast<const wchar_t*>(lp)) == L"Environment")
            heard = true;
          return CallWindowProcW(previous, w, message, wp, lp);
        })));
    ReplySink sink = [&](std::string reply) {
      replies.push_back(std::move(reply));
      if (replies.size() == 2) host.quit(0);
    };
    const std::string path = json(win32::narrow(jdk.wstring())).dump();
    view->events.message_received(kOrigin + "/index.html",
                                  R"({"id":1,"cmd":"add_jdk","args":{"alias":"switched","path":)" + path + "}}", sink);
    view->events.message_received(kOrigin + "/index.html", R"({"id":2,"cmd":"use_jdk","args":{"alias":"switched"}})",
                                  sink);
  });
  std::unique_ptr<Host> host = build_fake_host(builder, view);
  EXPECT_EQ(host->run(), 0);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], R"({"id":1,"ok":true,"value":null})");
  EXPECT_EQ(json::parse(replies[1]).value("ok", false), true) << replies[1];
  EXPECT_TRUE(heard) << "the window did not get the environment-change broadcast";
}

TEST(Win32Host, GivesTheViewTheBridgeThenTheFacilitiesScriptsAndThePage) {
  std::vector<std::string> scripts, urls;
  RECT bounds{}, client{};
  HostBuilder builder = HostBuilder::defaults();
  builder.facility(shell_facility());
  builder.facility(dialog_facility());
  FakeChildView* view = nullptr;
  builder.on_page_loaded([&](Host& host) {
    scripts = view->scripts;
    urls = view->urls;
    bounds = view->bounds;
    GetClientRect(win32::main_window(host), &client);
    host.quit(0);
  });
  std::unique_ptr<Host> host = build_fake_host(builder, view);
  EXPECT_EQ(host->run(), 0);
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], webview2_bridge_script());
  EXPECT_EQ(urls, std::vector<std::string>{kOrigin + "/index.html"});
  EXPECT_EQ(bounds.right - bounds.left, client.right - client.left);
  EXPECT_EQ(bounds.bottom - bounds.top, client.bottom - client.top);
  EXPECT_EQ(client.right - client.left, 1100);
  EXPECT_EQ(win32::main_window(*host), nullptr);  // gone once the loop ended
}

// The facilities, called as the bridge calls them, with the window's loop
// running on this thread.
class Win32Facilities : public ::testing::Test {
 protected:
  void SetUp() override { window_ = std::make_unique<win32::MainWindow>(main_window_config(), &icon_, 96); }

  // Calls `command` of `facility` and runs the loop until it replies.
  CommandReply call(const Facility& facility, const std::string& command, const json& args) {
    std::optional<CommandReply> reply;
    DWORD replied_on = 0;
    facility.commands.at(command)(FacilityContext{window_->handle()}, args, [&](CommandReply answer) {
      replied_on = GetCurrentThreadId();
      reply = std::move(answer);
    });
    EXPECT_TRUE(pump_until([&] { return reply.has_value(); })) << "no reply";
    EXPECT_EQ(replied_on, GetCurrentThreadId()) << "the reply did not come back to the main thread";
    return reply.value_or(CommandReply{false, "no reply"});
  }

  const WindowIcon icon_ = default_window_icon();
  std::unique_ptr<win32::MainWindow> window_;
};

// A modal dialog's loop sends its owner WM_ENTERIDLE, naming itself, each
// time it has nothing left to do. Watching for that on the owner, the test
// looks at the dialog only once it is up (its owner disabled) and has done
// what it was doing, and waits for nothing else.
class DialogIdle {
 public:
  explicit DialogIdle(HWND owner) : owner_(owner), idle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    watching_ = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogIdle::procedure)));
  }
  ~DialogIdle() {
    SetWindowLongPtrW(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    watching_ = nullptr;
    CloseHandle(idle_);
  }
  DialogIdle(const DialogIdle&) = delete;
  DialogIdle& operator=(const DialogIdle&) = delete;

  // The dialog, once it went idle since the last call; null when none did
  // (the limit only guards against a hang).
  HWND next() { return wait_for_event(idle_) ? dialog_.load() : nullptr; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    DialogIdle* self = watching_;
    if (message == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
      self->dialog_ = reinterpret_cast<HWND>(l);
      SetEvent(self->idle_);
    }
    return CallWindowProcW(self->previous_, window, message, w, l);
  }

  static inline DialogIdle* watching_ = nullptr;
  HWND owner_;
  HANDLE idle_;
  WNDPROC previous_ = nullptr;
  std::atomic<HWND> dialog_{nullptr};
};

HWND find_child_of_class(HWND parent, const wchar_t* wanted) {
  struct Search {
    const wchar_t* wanted;
    HWND found;
  } search{wanted, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpiW(name, s.wanted) == 0 && IsWindowVisible(child)) {
          s.found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

const json kPickFolder = {{"options", {{"directory", true}, {"title", "Select JDK root folder"}}}};

TEST_F(Win32Facilities, ThePickerIsModalKeepsTheLoopRunningAndCancelGivesNull) {
  std::atomic<bool> owner_disabled{false}, loop_ran{false};
  std::wstring title;
  HWND owner = window_->handle();
  DialogIdle idle(owner);
  std::thread user([&] {
    HWND picker = idle.next();
    if (!picker) return;
    wchar_t text[64] = {};
    GetWindowTextW(picker, text, 64);
    title = text;
    owner_disabled = !IsWindowEnabled(owner);
    // Work handed to the main thread runs while the dialog is open.
    HANDLE ran = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    win32::post_to_window(owner, [&] {
      loop_ran = true;
      SetEvent(ran);
    });
    wait_for_event(ran);
    CloseHandle(ran);
    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  });
  CommandReply reply = call(dialog_facility(), "open", kPickFolder);
  user.join();
  EXPECT_EQ(title, L"Select JDK root folder");
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(loop_ran);
  EXPECT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, "null");
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Win32Facilities, ThePickerAnswersTheChosenFolder) {
  fs::path folder = fs::temp_directory_path() / "tarnix picker jdk";
  fs::create_directories(folder);
  DialogIdle idle(window_->handle());
  std::thread user([&] {
    HWND picker = idle.next();
    HWND name = picker ? find_child_of_class(picker, L"Edit") : nullptr;
    while (picker && !name) {  // the dialog may fill itself over more than one turn
      if (!idle.next()) return;
      name = find_child_of_class(picker, L"Edit");
    }
    if (!name) return;
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.wstring().c_str()));
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
  });
  CommandReply reply = call(dialog_facility(), "open", kPickFolder);
  user.join();
  ASSERT_TRUE(reply.ok) << reply.body;
  ASSERT_TRUE(json::accept(reply.body)) << reply.body;
  json chosen = json::parse(reply.body);
  ASSERT_TRUE(chosen.is_string()) << reply.body;
  EXPECT_TRUE(fs::equivalent(fs::path(win32::wide(chosen.get<std::string>())), folder)) << reply.body;
}

// A key's default value in the classes root of the test's own prefix (Wine's
// shell does not read the user's own classes).
void set_class_default(const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

// A file type of the test's own prefix, opened by the handler the test names.
void register_file_type(const std::wstring& type, const std::wstring& handler) {
  set_class_default(type, L"TarnixTest.Document");
  set_class_default(L"TarnixTest.Document\\shell\\open\\command", L"\"" + handler + L"\" \"%1\"");
}

// Whether the system shows a path as a link (a reparse point).
bool is_link(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes `link`, beside `folder`, a link to it (names without spaces). Wine 8
// makes no Windows link (CreateSymbolicLinkW reports success and makes
// nothing, a junction's reparse data is refused), but it shows a Unix
// symbolic link to a folder as a reparse point: that link is made by the
// system's own ln, which Wine starts as it starts any program, though with no
// process to wait for, so the test waits for the link itself (the limit only
// guards against a hang).
bool make_folder_link(const fs::path& folder, const fs::path& link) {
  if (CreateSymbolicLinkW(link.c_str(), folder.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      is_link(link))
    return true;
  std::wstring command = L"ln -s " + folder.filename().wstring() + L" " + link.filename().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, link.parent_path().c_str(),
                      &startup, &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!is_link(link)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(10);
  }
  return true;
}

fs::path marker_of(fs::path opened) { return opened += ".opened"; }

// The opener's calls, with the test's handler program as the handler of a
// document type, and an event that it sets once it has written its marker.
class Win32Opener : public Win32Facilities {
 protected:
  void SetUp() override {
    Win32Facilities::SetUp();
    const char* handler = std::getenv("TARNIX_DESK_EXE");  // the test's handler program
    ASSERT_NE(handler, nullptr);
    handler_ = win32::wide(handler);
    register_file_type(L".txt", handler_);
    const std::wstring name = L"Local\\tarnix-opened-" + std::to_wstring(GetCurrentProcessId());
    opened_ = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(opened_, nullptr);
    SetEnvironmentVariableW(L"TARNIX_TEST_OPENED_EVENT", name.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"TARNIX_TEST_OPENED_EVENT", nullptr);
    if (opened_) CloseHandle(opened_);
    Win32Facilities::TearDown();
  }

  CommandReply open(const fs::path& path) {
    return call(shell_facility(), "open", {{"path", win32::narrow(path.wstring())}});
  }

  // Opens a document and waits until the handler has noted it.
  void open_document(const fs::path& document) {
    std::ofstream(document) << "notes";
    fs::remove(marker_of(document));
    ResetEvent(opened_);
    CommandReply reply = open(document);
    EXPECT_TRUE(reply.ok) << reply.body;
    EXPECT_EQ(reply.body, "null");
    EXPECT_TRUE(wait_for_event(opened_)) << "the handler was not started";
    EXPECT_TRUE(fs::exists(marker_of(document)));
  }

  std::wstring handler_;
  HANDLE opened_ = nullptr;
};

TEST_F(Win32Opener, OpensADocumentWithItsHandler) { open_document(fs::temp_directory_path() / "opened here.txt"); }

// Types that run code, with the test's handler registered for them as a
// machine registers what runs them (Java Web Start for .jnlp, ...), and
// copies of a program named like documents (Wine runs "report.pdf.x" as the
// program it is): the opener hands none of them to the system, so nothing
// runs.
TEST_F(Win32Opener, RunsNoProgramDressedAsADocument) {
  for (const wchar_t* type : {L".jnlp", L".appref-ms", L".settingcontent-ms", L".website"})
    register_file_type(type, handler_);
  const fs::path folder = fs::temp_directory_path() / "tarnix dressed";
  fs::create_directories(folder);
  const std::string not_document = ": only folders and .json, .txt, .log and .md files are opened";
  struct Refused {
    fs::path path;
    std::string why;
  };
  std::vector<Refused> refused;
  for (const wchar_t* name : {L"launch.jnlp", L"app.appref-ms", L"panel.settingcontent-ms", L"site.website"}) {
    std::ofstream(folder / name) << "x";
    refused.push_back({folder / name, not_document});
  }
  for (const wchar_t* name : {L"report.pdf.x", L"notes.exe\u200b", L"notes.txt.exe"}) {
    fs::copy_file(handler_, folder / name, fs::copy_options::overwrite_existing);
    refused.push_back({folder / name, not_document});
  }
  refused.push_back({folder / "nul.txt", ": it is not a file or a folder"});  // the NUL device
  for (const Refused& r : refused) {
    SCOPED_TRACE(win32::narrow(r.path.wstring()));
    fs::remove(marker_of(r.path));
    CommandReply reply = open(r.path);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, "Not allowed to open " + win32::narrow(r.path.wstring()) + r.why);
  }
  // The handler notes a document opened after them; by then none of them
  // was noted.
  open_document(folder / "after.txt");
  for (const Refused& r : refused) EXPECT_FALSE(fs::exists(marker_of(r.path))) << win32::narrow(r.path.wstring());
}

// A link to a JDK folder (a package manager's "current", say) opens as the
// folder it leads to: the system's folder handler, the test's handler here,
// is given that folder, not the link.
TEST_F(Win32Opener, OpensALinkToAFolderAsThatFolder) {
  // The folder class opens with a command of its own, not Wine's file browser (a DDE server).
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Folder\\shell\\open\\ddeexec");
  set_class_default(L"Folder\\shell\\open\\command", L"\"" + handler_ + L"\" \"%1\"");
  const fs::path jdks = fs::temp_directory_path() / "tarnix linked";
  const fs::path folder = jdks / "jdk-21", link = jdks / "current";
  fs::create_directories(folder);
  fs::remove(link);
  ASSERT_TRUE(make_folder_link(folder, link));
  fs::remove(marker_of(folder));
  fs::remove(marker_of(link));
  ResetEvent(opened_);
  CommandReply reply = open(link);
  EXPECT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, "null");
  ASSERT_TRUE(wait_for_event(opened_)) << "the handler was not started";
  EXPECT_TRUE(fs::exists(marker_of(folder)));
  EXPECT_FALSE(fs::exists(marker_of(link)));
}

TEST_F(Win32Facilities, TheOpenerRefusesAProgramAndFailsOnAMissingPath) {
  fs::path program = fs::temp_directory_path() / "tool.exe";
  std::ofstream(program) << "MZ";
  CommandReply refused = call(shell_facility(), "open", {{"path", win32::narrow(program.wstring())}});
  EXPECT_FALSE(refused.ok);
  CommandReply missing = call(shell_facility(), "open",
                              {{"path", win32::narrow((fs::temp_directory_path() / "no such thing").wstring())}});
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.body.empty());
}

}  // namespace
}  // namespace tarnix::host

// The process is per-monitor aware, as the desk is through its manifest.
int main(int argc, char** argv) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
