// A program registered in the test prefix as the handler of file types: it
// records that it was asked to open its argument by writing the argument
// into a file named after it plus ".opened", then sets the event that
// TARNIX_TEST_OPENED_EVENT names, when set. Started with no argument (a copy
// of it run as a program), it records its own path the same way.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return 2;
  std::wstring subject;
  if (count >= 2) {
    subject = args[1];
  } else {
    wchar_t own[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, own, MAX_PATH) == 0) return 2;
    subject = own;
  }
  std::wstring marker = subject + L".opened";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, subject.c_str(), static_cast<DWORD>(subject.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  LocalFree(args);
  wchar_t event_name[256];
  if (GetEnvironmentVariableW(L"TARNIX_TEST_OPENED_EVENT", event_name, 256) > 0) {
    if (HANDLE opened = OpenEventW(EVENT_MODIFY_STATE, FALSE, event_name)) {
      SetEvent(opened);
      CloseHandle(opened);
    }
  }
  return 0;
}
