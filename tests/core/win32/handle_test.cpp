// The owned Windows handle: both failure values count as no handle, and a
// real handle is closed exactly once.
#include <gtest/gtest.h>

#include "core/platform/win32/win32_handle.h"

namespace tarnix::platform {
namespace {

bool is_open(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}

TEST(Win32Handle, BothFailureValuesAreNoHandle) {
  for (HANDLE failed : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    Handle h(failed);
    EXPECT_FALSE(h);
    EXPECT_EQ(h.get(), nullptr);
    h.reset(failed);
    EXPECT_FALSE(h);
  }
  // A failed CreateFileW gives INVALID_HANDLE_VALUE.
  Handle missing(CreateFileW(L"C:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing);
}

TEST(Win32Handle, ClosesWhatItOwns) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    Handle h(raw);
    EXPECT_TRUE(h);
    EXPECT_TRUE(is_open(raw));
  }
  EXPECT_FALSE(is_open(raw));

  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Handle h(first);
  h.reset(second);
  EXPECT_FALSE(is_open(first));
  EXPECT_TRUE(is_open(second));
  h.reset();
  EXPECT_FALSE(is_open(second));
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace tarnix::platform
