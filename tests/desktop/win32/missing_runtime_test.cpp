// Starts the desk program under Wine, where no WebView2 runtime is installed,
// and plays the user: finds the dialog, reads it, closes it. Needs a display
// (wine_desk.sh starts Xvfb) and the program's path in TARNIX_DESK_EXE.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform/win32/win32_platform.h"

namespace {

using tarnix::platform::from_wide;
using tarnix::platform::to_wide;

// An empty result means the variable is unset, which each test asserts on before starting
// anything.
std::wstring desk_exe() {
  const char* path = std::getenv("TARNIX_DESK_EXE");
  return path ? to_wide(path) : std::wstring();
}

// GetTempFileNameW creates a uniquely named empty file; deleting it and making a directory of the
// same name gives each run a folder of its own.
std::wstring temp_folder() {
  wchar_t base[MAX_PATH];
  ::GetTempPathW(MAX_PATH, base);
  wchar_t name[MAX_PATH];
  ::GetTempFileNameW(base, L"dsk", 0, name);
  ::DeleteFileW(name);
  ::CreateDirectoryW(name, nullptr);
  return name;
}

// process is null when the program could not be started; the caller owns the handle and exit_code
// closes it. err_path receives both stdout and stderr.
struct Started {
  HANDLE process = nullptr;
  std::wstring err_path;
};

// Starts `exe` with its error stream in a file of its own and no console.
Started start(const std::wstring& exe, const std::wstring& folder) {
  Started run;
  run.err_path = folder + L"\\stderr.txt";
  // The handle has to be inheritable, and CreateProcessW is called with handle inheritance on, or
  // the child could not write into the file. FILE_SHARE_READ lets read_text open it while the
  // child still holds it.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE err = ::CreateFileW(run.err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // With no file to catch the output, the program is not started and process stays null.
  if (err == INVALID_HANDLE_VALUE) return run;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  // STARTF_USESTDHANDLES makes the child use the handles below; it gets no standard input.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = err;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // The quoted program path is the child's first argument, followed by two more words.
  std::wstring command = L"\"" + exe + L"\" ignored --arguments";
  if (::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi)) {
    ::CloseHandle(pi.hThread);
    // Only the process handle is kept; the thread handle is closed at once.
    run.process = pi.hProcess;
  }
  ::CloseHandle(err);
  return run;
}

// Reads at most the first 64 KiB in one ReadFile; a file that cannot be opened gives an empty
// string. FILE_SHARE_WRITE is needed because the child may still have the file open for writing.
std::string read_text(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string out(64 * 1024, '\0');
  DWORD n = 0;
  ::ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &n, nullptr);
  ::CloseHandle(file);
  // Cuts the buffer to the bytes actually read, so a failed read gives "".
  out.resize(n);
  return out;
}

struct Child {
  std::wstring cls;
  std::wstring text;
};

// EnumChildWindows visits every descendant of the dialog, not only direct children; the
// captureless lambda passes as the callback and reaches the vector through LPARAM.
std::vector<Child> children_of(HWND dialog) {
  std::vector<Child> out;
  ::EnumChildWindows(
      dialog,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t cls[64] = {};
        ::GetClassNameW(child, cls, 64);
        const int n = ::GetWindowTextLengthW(child);
        // One extra unit leaves room for the terminator GetWindowTextW writes; the text is then
        // cut to the count it returns, e.g. n = 5 gives a 6-unit buffer trimmed to 5.
        std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(child, text.data(), n + 1)));
        reinterpret_cast<std::vector<Child>*>(param)->push_back({cls, text});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// "#32770" is the system dialog class; the title has to match exactly.
HWND find_dialog() { return ::FindWindowW(L"#32770", L"Tarnix Desk"); }

// A SysLink with text shows the dialog's controls are filled, not only its window made.
bool has_link(HWND dialog) {
  for (const Child& child : children_of(dialog)) {
    if (child.cls == L"SysLink" && !child.text.empty()) return true;
  }
  return false;
}

// Waits until the dialog has been made, shown and filled, or the process
// ends; returns the dialog. The window exists, and FindWindowW sees it, a
// moment before its controls do.
HWND wait_for_dialog(HANDLE process) {
  // Polls every 20 ms with no overall limit. When the process has ended it looks once more, so a
  // program that ended without a dialog gives null.
  for (;;) {
    HWND dialog = find_dialog();
    if (dialog && ::IsWindowVisible(dialog) && has_link(dialog)) return dialog;
    if (::WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return find_dialog();
  }
}

// Waits without limit and closes the handle, so it may be called only once per started process.
DWORD exit_code(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return code;
}

// rfind from position 0 can only match at the start.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& text, const std::string& suffix) {
  // The size check keeps the subtraction from wrapping when the text is shorter than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(MissingRuntime, TheDialogTellsWhereToGetItAndTheProgramEndsWith101) {
  const std::wstring exe = desk_exe();
  ASSERT_FALSE(exe.empty()) << "TARNIX_DESK_EXE is not set";
  // FindWindowW would find a leftover window and the test would read the wrong dialog.
  ASSERT_EQ(find_dialog(), nullptr) << "a dialog of an earlier run is still open";
  Started run = start(exe, temp_folder());
  ASSERT_NE(run.process, nullptr) << "cannot start " << from_wide(exe);

  HWND dialog = wait_for_dialog(run.process);
  ASSERT_NE(dialog, nullptr) << "the program ended without a dialog: " << read_text(run.err_path);

  std::wstring heading, link;
  for (const Child& child : children_of(dialog)) {
    if (child.text == L"Could not find the WebView2 Runtime.") heading = child.text;
    if (child.cls == L"SysLink") link = child.text;
  }
  EXPECT_FALSE(heading.empty()) << "no heading";
  EXPECT_NE(link.find(L"Make sure it is installed or download it from "
                      L"<a href=\"https://developer.microsoft.com/microsoft-edge/webview2/\">"
                      L"Microsoft's WebView2 page</a>."),
            std::wstring::npos)
      << from_wide(link);
  EXPECT_NE(link.find(L"You may have it installed on another user account, but it is not available for this one."),
            std::wstring::npos)
      << from_wide(link);

  // The program waits for the user: it is still running with the dialog open
  // and has written nothing yet.
  EXPECT_EQ(::WaitForSingleObject(run.process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // An empty file while the dialog is open shows the message is written only after the user
  // answers.
  EXPECT_EQ(read_text(run.err_path), "");

  ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  // Sending IDOK closes the dialog as pressing its button would; the program then ends with 101.
  EXPECT_EQ(exit_code(run.process), 101u);
  const std::string err = read_text(run.err_path);
  EXPECT_TRUE(starts_with(err, "Failed to setup app: ")) << err;
  // Either line ending is accepted.
  EXPECT_TRUE(ends_with(err, " (os error 2)\n") || ends_with(err, " (os error 2)\r\n")) << err;
}

TEST(MissingRuntime, WithoutTheLoaderDllTheHostFailsToBuildAndShowsNoDialog) {
  const std::wstring exe = desk_exe();
  ASSERT_FALSE(exe.empty()) << "TARNIX_DESK_EXE is not set";
  // The program alone, in a folder without WebView2Loader.dll.
  const std::wstring folder = temp_folder();
  // The copy sits alone in a fresh folder, so nothing beside it provides WebView2Loader.dll.
  const std::wstring copy = folder + L"\\orvane_desktop.exe";
  ASSERT_TRUE(::CopyFileW(exe.c_str(), copy.c_str(), FALSE));
  Started run = start(copy, folder);
  ASSERT_NE(run.process, nullptr);

  // Without a dialog, wait_for_dialog returns only once the process has ended, and then gives
  // null.
  EXPECT_EQ(wait_for_dialog(run.process), nullptr) << "a dialog showed";
  EXPECT_EQ(exit_code(run.process), 101u);
  const std::string err = read_text(run.err_path);
  EXPECT_TRUE(starts_with(err, "error while running Tarnix Desk: ")) << err;
  EXPECT_NE(err.find("WebView2Loader.dll"), std::string::npos) << err;
  EXPECT_NE(err.find("(os error "), std::string::npos) << err;
}

}  // namespace
