// WebView2Loader.dll as the desk loads it, under Wine: the SDK's loader sits
// beside this test program, and no WebView2 runtime is installed.
#include "desktop/host/win32/webview2_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/platform/win32/win32_platform.h"

namespace {

using tarnix::host::win32::describe_hresult;
using tarnix::host::win32::program_folder;
using tarnix::host::win32::WebView2Loader;

// A completion handler that counts its calls.
class CountingHandler final : public ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
 public:
  std::atomic<int> calls{0};
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == __uuidof(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT, ICoreWebView2Environment*) override {
    ++calls;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

TEST(WebView2Loader, LoadsTheSdksDllFromTheProgramsFolderAndFindsNoRuntime) {
  auto loader = WebView2Loader::load();
  ASSERT_TRUE(loader) << loader.error();

  auto version = loader->runtime_version();
  ASSERT_FALSE(version) << "a runtime answered with a version";
  EXPECT_EQ(version.error(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  // Creating the environment fails at once, the same way, and the handler is
  // never called: the call has returned, so a later call could only come
  // from a thread of the loader's, and the message queue is drained first.
  CountingHandler handler;
  EXPECT_EQ(loader->create_environment(nullptr, nullptr, &handler), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(handler.calls, 0);
}

TEST(WebView2Loader, ADllThatCannotBeLoadedOrLacksTheExportsIsAnErrorNamingIt) {
  const std::wstring missing = program_folder() + L"\\no-such-folder\\WebView2Loader.dll";
  auto absent = WebView2Loader::load_from(missing);
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error().find("no-such-folder\\WebView2Loader.dll"), std::string::npos) << absent.error();
  EXPECT_NE(absent.error().find("(os error "), std::string::npos) << absent.error();

  wchar_t system[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  auto other = WebView2Loader::load_from(std::wstring(system) + L"\\version.dll");
  ASSERT_FALSE(other);
  EXPECT_NE(other.error().find("lacks CreateCoreWebView2EnvironmentWithOptions"), std::string::npos) << other.error();
}

TEST(WebView2Loader, HresultsAreDescribedByTheirWindowsCode) {
  // One made from a Windows error reads as that error does.
  tarnix::platform::Win32Platform platform;
  EXPECT_EQ(describe_hresult(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
            platform.describe_os_error(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(describe_hresult(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), platform.describe_os_error(ERROR_ACCESS_DENIED));
  // Any other keeps its own number.
  const std::string other = describe_hresult(E_NOINTERFACE);
  const std::string end = " (os error 2147500034)";
  ASSERT_GT(other.size(), end.size());
  EXPECT_EQ(other.substr(other.size() - end.size()), end) << other;
}

// The identifiers generated from the SDK's header are the header's own.
TEST(WebView2Sdk, InterfaceIdentifiersComeFromTheHeader) {
  struct Case {
    IID iid;
    const wchar_t* text;
  };
  const Case cases[] = {
      {__uuidof(ICoreWebView2), L"{76eceacb-0462-4d94-ac83-423a6793775e}"},
      {__uuidof(ICoreWebView2Controller), L"{4d00c0d1-9434-4eb6-8078-8697a560334f}"},
  };
  for (const Case& c : cases) {
    IID expected;
    ASSERT_EQ(::IIDFromString(c.text, &expected), S_OK);
    EXPECT_TRUE(IsEqualIID(c.iid, expected));
  }
}

}  // namespace
