/*
 * Starts the real desk program as a child process in a fresh temporary folder. The fake WebView2
 * DLL goes either in place of the program's loader, or into a runtime folder that a machine policy
 * value points the SDK's loader at. The log path and scenario reach the child through this
 * process's environment, and the child's stdout and stderr go to stderr.txt in the same folder.
 * While the child runs, refresh appends the log's new JSON lines to entries_, which the wait and
 * query methods search; send reaches the fake through the window that its "runtime" entry names.
 * The destructor asks each controller's parent window to close, kills the program after thirty
 * seconds and removes the policy value.
 */
#include "tests/desktop/win32/fake_desk.h"

#include <chrono>
#include <cstdlib>

namespace tarnix::fake_desk {
namespace {

constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";
constexpr wchar_t kProgram[] = L"orvane_desktop.exe";

// An unset variable reads as empty, which the constructor takes as not configured.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::wstring new_folder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  wchar_t name[MAX_PATH];
  // GetTempFileNameW makes an empty file under a unique name; deleting it and making a directory
  // of that name gives a fresh empty folder.
  GetTempFileNameW(base, L"wv2", 0, name);
  DeleteFileW(name);
  CreateDirectoryW(name, nullptr);
  return name;
}

// Everything before the last slash or backslash; a path with neither comes back whole, since
// substr(0, npos) takes all of it.
std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

}  // namespace

std::wstring windows_path(const std::string& unix_path) {
  // For example, "/tmp/desk.exe" becomes "Z:\tmp\desk.exe".
  std::wstring out = L"Z:" + wide(unix_path);
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures the UTF-16 length and the second fills the buffer; passing an
  // explicit size keeps the terminating null out of the result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string read_file(const std::wstring& path) {
  // The sharing flags let the log be read while the fake still holds it open for appending; a file
  // that cannot be opened reads as empty, like one with nothing in it.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) out.append(chunk, got);
  CloseHandle(file);
  return out;
}

bool is_call(const json& entry, const std::string& name) { return entry.value("call", "") == name; }
bool is_event(const json& entry, const std::string& name) { return entry.value("event", "") == name; }

Desk::Desk(const std::string& scenario, Runtime runtime) {
  const std::wstring desk = wide(environment("TARNIX_DESK_EXE"));
  const std::wstring fake = windows_path(environment("TARNIX_FAKE_WEBVIEW2"));
  // An unset TARNIX_FAKE_WEBVIEW2 still gives "Z:", two characters, so a size of two or less means
  // unset; this and every later early return leave process_ null, which started() reports.
  if (desk.empty() || fake.size() <= 2) return;
  folder_ = new_folder();
  log_path_ = folder_ + L"\\fake.log";
  const std::wstring program = folder_ + L"\\" + kProgram;
  // The copy gets the fixed name kProgram because the policy value written below is named after
  // the executable.
  if (!CopyFileW(desk.c_str(), program.c_str(), FALSE)) return;
  if (runtime == Runtime::kAsLoader) {
    if (!CopyFileW(fake.c_str(), (folder_ + L"\\WebView2Loader.dll").c_str(), FALSE)) return;
  } else {
    // The SDK's loader beside the program; the fake where the loader looks
    // for a runtime that the machine's policy names.
    const std::wstring sdk_loader = folder_of(desk) + L"\\WebView2Loader.dll";
    // The real loader is taken from beside the original program, so only the runtime side is
    // faked.
    if (!CopyFileW(sdk_loader.c_str(), (folder_ + L"\\WebView2Loader.dll").c_str(), FALSE)) return;
    const std::wstring runtime_folder = folder_ + L"\\runtime";
    // CreateDirectoryW makes one level at a time, so the nested folders are made outer first.
    CreateDirectoryW(runtime_folder.c_str(), nullptr);
    CreateDirectoryW((runtime_folder + L"\\EBWebView").c_str(), nullptr);
    CreateDirectoryW((runtime_folder + L"\\EBWebView\\x64").c_str(), nullptr);
    if (!CopyFileW(fake.c_str(), (runtime_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str(), FALSE)) {
      return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return;
    }
    // The size is in bytes and counts the terminating null: a folder path of 20 characters is
    // stored as 42 bytes.
    RegSetValueExW(key, kProgram, 0, REG_SZ, reinterpret_cast<const BYTE*>(runtime_folder.c_str()),
                   static_cast<DWORD>((runtime_folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    // Only a value written here is deleted by the destructor.
    policy_set_ = true;
  }

  // The handle is inheritable and CreateProcessW below passes TRUE for inheritance, so the child
  // writes straight into this file.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE err = CreateFileW((folder_ + L"\\stderr.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (err == INVALID_HANDLE_VALUE) return;
  // Set in this process's own environment; the child inherits it because CreateProcessW gets no
  // environment block of its own.
  SetEnvironmentVariableW(L"TARNIX_FAKE_WEBVIEW2_LOG", log_path_.c_str());
  SetEnvironmentVariableW(L"TARNIX_FAKE_WEBVIEW2_SCENARIO", wide(scenario).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = err;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // The quoted program path is the child's whole command line, so spaces in the folder do not
  // split it.
  std::wstring command = L"\"" + program + L"\"";
  if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder_.c_str(), &si, &pi)) {
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  // The child holds its own inherited copy, so closing this one does not end its output.
  CloseHandle(err);
}

Desk::~Desk() {
  if (process_) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      refresh();
      for (const json& entry : entries_) {
        if (is_call(entry, "CreateCoreWebView2Controller")) {
          // Only a program that is still running is closed: each parent window given to
          // CreateCoreWebView2Controller gets WM_CLOSE, so the program shuts down by its own path.
          PostMessageW(reinterpret_cast<HWND>(entry.at("parent").get<std::intptr_t>()), WM_CLOSE, 0, 0);
        }
      }
      // The program gets thirty seconds to exit on its own and is then terminated; the wait after
      // that makes sure it has ended before the handle is closed.
      if (WaitForSingleObject(process_, 30 * 1000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
      WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
  }
  if (policy_set_) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kPolicyKey, kProgram);
}

// The whole file is read each time, but only lines past those already in entries_ are parsed: with
// 2 entries and the text "a\nb\nc\nd", a and b are skipped, c is added, and d, lacking its
// newline, waits for a later read.
void Desk::refresh() {
  const std::string text = read_file(log_path_);
  // The file only grows: what was read before is its start. An unfinished
  // last line waits for the next read.
  std::size_t lines = 0, start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (lines >= entries_.size()) {
      // Parsing does not throw; a bad line is kept as {"unreadable": text}, so each entry's index
      // stays the index of its line in the file.
      json entry = json::parse(text.substr(start, i - start), nullptr, false);
      entries_.push_back(entry.is_discarded() ? json{{"unreadable", text.substr(start, i - start)}} : entry);
    }
    ++lines;
    start = i + 1;
  }
}

const std::vector<json>& Desk::log() {
  refresh();
  return entries_;
}

std::vector<json> Desk::all(const std::function<bool(const json&)>& match) {
  std::vector<json> out;
  for (const json& entry : log()) {
    if (match(entry)) out.push_back(entry);
  }
  return out;
}

json Desk::wait_for(const std::function<bool(const json&)>& match, std::size_t from, std::size_t* at) {
  if (!process_) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    // Whether the program had ended is taken before the read, so entries it wrote just before
    // ending are still searched once more.
    const bool ended = WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
    refresh();
    for (std::size_t i = from; i < entries_.size(); ++i) {
      if (match(entries_[i])) {
        if (at) *at = i;
        return entries_[i];
      }
    }
    if (ended || std::chrono::steady_clock::now() > deadline) return nullptr;
    // Sleeps up to ten milliseconds, waking at once if the program ends.
    WaitForSingleObject(process_, 10);
  }
}

json Desk::wait_for_call(const std::string& name, std::size_t from, std::size_t* at) {
  return wait_for([&](const json& e) { return is_call(e, name); }, from, at);
}

json Desk::wait_for_event(const std::string& name, std::size_t from, std::size_t* at) {
  return wait_for([&](const json& e) { return is_event(e, name); }, from, at);
}

json Desk::wait_for_page() {
  return wait_for([](const json& e) { return is_event(e, "document") && e.value("uri", "") == kPage; });
}

bool Desk::send(const json& command) {
  // The fake's task window is learned from its "runtime" log entry on the first send and then
  // kept.
  if (!commands_) {
    json runtime = wait_for_event("runtime");
    if (runtime.is_null()) return false;
    commands_ = reinterpret_cast<HWND>(runtime.at("window").get<std::intptr_t>());
  }
  const std::string text = command.dump();
  // dwData is 1, and the bytes carry no terminating null; the fake builds its string from cbData.
  COPYDATASTRUCT data{1, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  DWORD_PTR result = 0;
  // TRUE comes back once the fake has parsed and queued the command; the command itself runs in a
  // later turn of the program's loop, so a test must wait for its effects in the log.
  return SendMessageTimeoutW(commands_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 60 * 1000,
                             &result) != 0 &&
         result == TRUE;
}

bool Desk::post_message(const json& message, const std::string& source) {
  return send({{"do", "message"}, {"source", source}, {"message", message}});
}

HWND Desk::window() {
  // The window is the parent handed to the first CreateCoreWebView2Controller call.
  json controller = wait_for_call("CreateCoreWebView2Controller");
  if (controller.is_null()) return nullptr;
  return reinterpret_cast<HWND>(controller.at("parent").get<std::intptr_t>());
}

DWORD Desk::exit_code() {
  if (!process_) return STILL_ACTIVE;
  // STILL_ACTIVE also comes back when the program never started, or when it still runs after the
  // minute.
  WaitForSingleObject(process_, 60 * 1000);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_, &code);
  return code;
}

// Holds both the program's standard output and its standard error.
std::string Desk::error_output() const { return read_file(folder_ + L"\\stderr.txt"); }

}  // namespace tarnix::fake_desk
