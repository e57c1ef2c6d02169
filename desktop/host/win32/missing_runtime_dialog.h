// The dialog that says the WebView2 runtime is missing, shown before start-up
// gives up.
#pragma once

#include <windows.h>

namespace tarnix::host::win32 {

// The page that offers the runtime for download; the dialog's link opens it.
inline constexpr const wchar_t* kWebView2DownloadPage = L"https://developer.microsoft.com/microsoft-edge/webview2/";

// Shows the "Tarnix Desk" error dialog and returns once the user has closed
// it. A click on its link opens Microsoft's WebView2 page in the browser.
// Needs version 6 of the common controls (the program's manifest asks for it);
// without them it falls back to a plain message box with the page's address.
void show_missing_runtime_dialog(HWND owner);

}  // namespace tarnix::host::win32
