// WebView2Loader.dll, loaded at run time from the program's own folder: the
// loader finds the WebView2 runtime installed for the user and creates its
// environment.
#pragma once

#include <windows.h>

#include <string>

#include "core/expected.h"
#include "webview2_mingw.h"

namespace tarnix::host::win32 {

class WebView2Loader {
 public:
  using CreateEnvironmentFn =
      HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
  using RuntimeVersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

  static constexpr const wchar_t* kDllName = L"WebView2Loader.dll";

  // Loads WebView2Loader.dll from the folder of the running program, and only
  // from there (the DLL's own imports come from the system folder). The error
  // says which file could not be loaded, or which export it lacks, and why.
  // The DLL stays loaded until the process ends.
  static Expected<WebView2Loader, std::string> load();
  // The same for a DLL at `dll_path`, a full path.
  static Expected<WebView2Loader, std::string> load_from(const std::wstring& dll_path);

  // The version of the runtime available to this user, or the error that
  // says there is none (an HRESULT that FAILED; a runtime that answers with
  // no version counts as missing too).
  Expected<std::wstring, HRESULT> runtime_version() const;

  // CreateCoreWebView2EnvironmentWithOptions: starts creating the
  // environment; the handler gets the result unless this returns a failure.
  HRESULT create_environment(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

 private:
  WebView2Loader(CreateEnvironmentFn create, RuntimeVersionFn version) : create_(create), version_(version) {}

  CreateEnvironmentFn create_;
  RuntimeVersionFn version_;
};

// The folder of the running program, without a trailing separator.
std::wstring program_folder();

// "<system message> (os error N)" for an HRESULT: N is the Windows error
// code for an HRESULT made from one, else the HRESULT itself.
std::string describe_hresult(HRESULT hr);

}  // namespace tarnix::host::win32
