// Saving under Wine while another program holds config.json open: the
// system's move onto the file fails until that program closes it, and the
// save waits for that instead of failing.
//
// The other program is this test program again, started with --hold.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/java/config_store.h"
#include "core/platform/platform.h"
#include "core/platform/win32/win32_platform.h"

namespace tarnix {
namespace {

std::wstring g_self;

// The other program: opens the file as a reader does, says so, and closes it
// when told to.
int hold_file(const wchar_t* path, const wchar_t* held_name, const wchar_t* release_name) {
  HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, held_name);
  HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, release_name);
  if (held == nullptr || release == nullptr) return 3;
  HANDLE file =
      ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 4;
  ::SetEvent(held);
  ::WaitForSingleObject(release, INFINITE);
  ::CloseHandle(file);
  return 0;
}

// The real platform but for its wait between two tries of a move: the first
// wait lets the other program go (it tells it to close the file and waits
// until it ended), and no wait takes any time, so the next try meets the
// file closed by what happened, not by how long it took.
class LettingGo : public platform::Win32Platform {
 public:
  HANDLE release = nullptr;
  HANDLE holder = nullptr;
  int waits = 0;
  void sleep_for(std::chrono::milliseconds) override {
    if (++waits == 1) {
      ::SetEvent(release);
      ::WaitForSingleObject(holder, INFINITE);
    }
  }
};

TEST(WineSave, ASaveWaitsForAnotherProgramToCloseTheFile) {
  (void)platform::native().remove_file(*config_path());
  ASSERT_TRUE(add_entry("first", {"C:\\jdks\\first", std::nullopt, std::nullopt}));
  const std::wstring file = platform::to_wide(*config_path());
  const std::wstring id = std::to_wstring(::GetCurrentProcessId());
  const std::wstring held_name = L"tarnix-held-" + id, release_name = L"tarnix-release-" + id;
  HANDLE held = ::CreateEventW(nullptr, TRUE, FALSE, held_name.c_str());
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, release_name.c_str());
  ASSERT_TRUE(held && release);
  std::wstring command = L"\"" + g_self + L"\" --hold \"" + file + L"\" " + held_name + L" " + release_name;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION holder{};
  ASSERT_TRUE(::CreateProcessW(g_self.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &holder));
  struct Cleanup {
    HANDLE release, process, thread, held;
    ~Cleanup() {
      ::SetEvent(release);  // whatever happened, the holder ends
      ::WaitForSingleObject(process, INFINITE);
      for (HANDLE h : {release, process, thread, held}) ::CloseHandle(h);
    }
  } cleanup{release, holder.hProcess, holder.hThread, held};
  HANDLE either[] = {held, holder.hProcess};
  ASSERT_EQ(::WaitForMultipleObjects(2, either, FALSE, INFINITE), WAIT_OBJECT_0) << "the holder ended first";

  LettingGo p;
  p.release = release;
  p.holder = holder.hProcess;
  {
    platform::ScopedPlatform scope(p);
    auto saved = add_entry("second", {"C:\\jdks\\second", std::nullopt, std::nullopt});
    ASSERT_TRUE(saved) << error_message(saved.error());
  }
  EXPECT_GE(p.waits, 1);
  DWORD code = 99;
  ASSERT_TRUE(::GetExitCodeProcess(holder.hProcess, &code));
  EXPECT_EQ(code, 0u);
  auto loaded = load_config();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->versions.size(), 2u);
  ::DeleteFileW(file.c_str());
}

}  // namespace
}  // namespace tarnix

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[1]) == L"--hold") return tarnix::hold_file(argv[2], argv[3], argv[4]);
  tarnix::g_self = argv[0];
  wchar_t self[MAX_PATH];
  if (::GetModuleFileNameW(nullptr, self, MAX_PATH) > 0) tarnix::g_self = self;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
