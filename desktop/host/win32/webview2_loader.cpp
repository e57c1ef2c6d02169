/*
 * Binds WebView2Loader.dll by path and keeps the two exports it needs, creating the environment
 * and asking the runtime's version, as plain function pointers in a WebView2Loader value. load
 * fixes the process's DLL search order, finds the program's folder and hands the full path to
 * load_from, which either returns a loader with both exports or frees the DLL and explains what
 * failed. Errors are turned into text through the platform's system error messages.
 */
#include "desktop/host/win32/webview2_loader.h"

#include <cstdint>

#include "core/platform/win32/win32_platform.h"

namespace tarnix::host::win32 {

namespace {

std::string describe_last_error() { return platform::describe_system_error(::GetLastError()); }

template <typename Fn>
Fn find_export(HMODULE module, const char* name) {
  // GetProcAddress gives a generic function pointer; the export's real type
  // is the one the SDK's header declares.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW fills the whole buffer when the path is too long, so n equal to the size
    // means try again with double: a 300-character path gives 260, then 300 in a 520 buffer, then
    // a resize to 300.
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  // A path with no separator gives an empty folder, which load reports as a failure.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Expected<WebView2Loader, std::string> WebView2Loader::load() {
  // Later loads by name search only the program's folder and the system's,
  // never the current folder or PATH.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  const std::wstring folder = program_folder();
  if (folder.empty()) return unexpected("cannot find the program's folder: " + describe_last_error());
  // The name is appended to a full folder path, so the DLL is never found through the search
  // order.
  return load_from(folder + L"\\" + kDllName);
}

Expected<WebView2Loader, std::string> WebView2Loader::load_from(const std::wstring& dll_path) {
  HMODULE module =
      ::LoadLibraryExW(dll_path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    return unexpected("cannot load " + platform::from_wide(dll_path) + ": " + describe_last_error());
  }
  const auto create = find_export<CreateEnvironmentFn>(module, "CreateCoreWebView2EnvironmentWithOptions");
  const auto version = find_export<RuntimeVersionFn>(module, "GetAvailableCoreWebView2BrowserVersionString");
  if (create == nullptr || version == nullptr) {
    // The error is built before FreeLibrary so that describe_last_error still reads the error of
    // the failed GetProcAddress.
    std::string error = platform::from_wide(dll_path) + " lacks " +
                        (create == nullptr ? "CreateCoreWebView2EnvironmentWithOptions"
                                           : "GetAvailableCoreWebView2BrowserVersionString") +
                        ": " + describe_last_error();
    ::FreeLibrary(module);
    return unexpected(std::move(error));
  }
  // On success the module handle is not kept, so nothing frees the DLL later.
  return WebView2Loader(create, version);
}

Expected<std::wstring, HRESULT> WebView2Loader::runtime_version() const {
  LPWSTR version = nullptr;
  // A null browser folder leaves the choice of runtime to the loader.
  const HRESULT hr = version_(nullptr, &version);
  if (FAILED(hr)) {
    // A string handed back with a failure is still owned by the caller and freed here.
    if (version != nullptr) ::CoTaskMemFree(version);
    return unexpected(hr);
  }
  if (version == nullptr) return unexpected(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  std::wstring out(version);
  ::CoTaskMemFree(version);
  // Both a null and an empty version become ERROR_FILE_NOT_FOUND, so callers see one
  // missing-runtime error.
  if (out.empty()) return unexpected(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  return out;
}

HRESULT WebView2Loader::create_environment(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
  return create_(nullptr, user_data_folder, options, handler);
}

std::string describe_hresult(HRESULT hr) {
  const auto bits = static_cast<std::uint32_t>(hr);
  // An HRESULT made from a Windows error carries it in its low 16 bits: 0x80070002 has
  // FACILITY_WIN32 and yields code 2; any other HRESULT is described as its whole 32-bit value.
  const std::uint32_t code = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : bits;
  return platform::describe_system_error(code);
}

}  // namespace tarnix::host::win32
