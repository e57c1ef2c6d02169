#include "desktop/host/win32/missing_runtime_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace tarnix::host::win32 {

namespace {

constexpr const wchar_t* kTitle = L"Tarnix Desk";
constexpr const wchar_t* kHeading = L"Could not find the WebView2 Runtime.";
constexpr const wchar_t* kOtherAccount =
    L"You may have it installed on another user account, but it is not available for this one.";

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    // The only link is the download page; the address the link reports is
    // not used, so no text of the dialog decides what gets opened.
    (void)lparam;
    ::ShellExecuteW(nullptr, L"open", kWebView2DownloadPage, nullptr, nullptr, SW_SHOWNORMAL);
  }
  return S_OK;
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect exists only in version 6 of the common controls, so it is
// looked up rather than imported: a program without the manifest still starts.
TaskDialogIndirectFn find_task_dialog() {
  HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
  if (comctl == nullptr) comctl = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (comctl == nullptr) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFn>(
      reinterpret_cast<void*>(::GetProcAddress(comctl, "TaskDialogIndirect")));
}

}  // namespace

void show_missing_runtime_dialog(HWND owner) {
  const std::wstring content = std::wstring(L"Make sure it is installed or download it from <a href=\"") +
                               kWebView2DownloadPage + L"\">Microsoft's WebView2 page</a>.\n\n" + kOtherAccount;
  if (TaskDialogIndirectFn task_dialog = find_task_dialog()) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kTitle;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = kHeading;
    config.pszContent = content.c_str();
    config.pfCallback = &on_dialog_event;
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  }
  const std::wstring text = std::wstring(kHeading) + L"\n\nMake sure it is installed or download it from " +
                            L"Microsoft's WebView2 page: " + kWebView2DownloadPage + L"\n\n" + kOtherAccount;
  ::MessageBoxW(owner, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
}

}  // namespace tarnix::host::win32
