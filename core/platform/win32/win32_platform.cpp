#include "core/platform/win32/win32_platform.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <algorithm>

#include "core/platform/win32/win32_handle.h"
#include "core/text/utf.h"

namespace tarnix::platform {
namespace {

OsError last_error(Platform& p) { return p.os_error(::GetLastError()); }

// A function of a system library that few runs need, looked up on first use.
// Importing shell32, ole32 or user32 would make every start of the program
// pay for loading them and the window system that they bring along. Only the
// system folder is searched, never the current one.
template <class Fn>
Fn system_function(const wchar_t* library, const char* name) {
  HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

std::wstring to_wide(std::string_view s) {
  const std::u16string u = text::utf8_to_utf16_lossy(s);
  return std::wstring(u.begin(), u.end());
}

std::string from_wide(std::wstring_view s) { return text::utf16_to_utf8(std::u16string(s.begin(), s.end())); }

std::string Win32Platform::describe_os_error(std::uint32_t code) { return describe_system_error(code); }

std::string describe_system_error(std::uint32_t code) {
  wchar_t* buf = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string msg;
  if (n > 0 && buf) {
    std::wstring w(buf, n);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
    msg = from_wide(w);
  } else {
    msg = "Unknown error " + std::to_string(code);
  }
  if (buf) ::LocalFree(buf);
  return os_error_description(msg, code);
}

std::optional<std::string> Win32Platform::roaming_app_data() {
  using GetKnownFolderPathFn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
  using TaskMemFreeFn = void(WINAPI*)(LPVOID);
  static const auto get_known_folder_path =
      system_function<GetKnownFolderPathFn>(L"shell32.dll", "SHGetKnownFolderPath");
  static const auto task_mem_free = system_function<TaskMemFreeFn>(L"ole32.dll", "CoTaskMemFree");
  if (get_known_folder_path == nullptr || task_mem_free == nullptr) return std::nullopt;
  PWSTR path = nullptr;
  const HRESULT hr = get_known_folder_path(FOLDERID_RoamingAppData, 0, nullptr, &path);
  std::optional<std::string> out;
  if (SUCCEEDED(hr) && path) out = from_wide(path);
  task_mem_free(path);
  return out;
}

namespace {

FileInfo file_info(DWORD attributes, std::int64_t last_write_ticks) {
  // FILETIME counts 100 ns steps since 1601-01-01; the system clock counts from 1970-01-01.
  constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
  const std::chrono::duration<std::int64_t, std::ratio<1, 10000000>> since_epoch(last_write_ticks -
                                                                                 kTicksFrom1601To1970);
  return FileInfo{(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                  std::chrono::system_clock::time_point(
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch))};
}

}  // namespace

OsResult<FileInfo> Win32Platform::metadata(std::string_view path) {
  const std::wstring wpath = to_wide(path);
  // The attribute query reads the entry without opening the object: one
  // call, where opening and closing a handle costs a round trip each to
  // Wine's server. It describes a link itself, not what the link leads to,
  // so links take the slower road below.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wpath.c_str(), GetFileExInfoStandard, &data)) return unexpected(last_error(*this));
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return file_info(data.dwFileAttributes, (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                                data.ftLastWriteTime.dwLowDateTime);
  }
  // Opening the object follows links, as the metadata query must.
  Handle h(::CreateFileW(wpath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return unexpected(last_error(*this));
  // Only the basic record: GetFileInformationByHandle also asks for the
  // volume's serial number, under Wine a round trip to the mount manager.
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(h.get(), FileBasicInfo, &info, sizeof info)) {
    return unexpected(last_error(*this));
  }
  return file_info(info.FileAttributes, info.LastWriteTime.QuadPart);
}

std::chrono::system_clock::time_point Win32Platform::now() { return std::chrono::system_clock::now(); }

void Win32Platform::sleep_for(std::chrono::milliseconds duration) { ::Sleep(static_cast<DWORD>(duration.count())); }

OsResult<std::string> Win32Platform::read_file(std::string_view path, std::size_t max_size) {
  Handle h(::CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return unexpected(last_error(*this));
  // A file that passes `max_size` is given up at the read that shows it:
  // the text never holds more than the limit.
  std::string out;
  char buf[65536];
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return unexpected(last_error(*this));
    if (n == 0) break;
    if (n > max_size - out.size()) return unexpected(os_error(kErrorFileTooLarge));
    out.append(buf, n);
  }
  return out;
}

OsResult<void> Win32Platform::write_file(std::string_view path, std::string_view bytes,
                                         std::optional<std::uint32_t> permissions) {
  const DWORD attributes = permissions && *permissions != 0 ? *permissions : FILE_ATTRIBUTE_NORMAL;
  Handle h(::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
  if (!h) return unexpected(last_error(*this));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD n = 0;
    if (!::WriteFile(h.get(), bytes.data() + done, chunk, &n, nullptr)) return unexpected(last_error(*this));
    done += n;
  }
  if (!::FlushFileBuffers(h.get())) return unexpected(last_error(*this));
  return {};
}

namespace {

// A final path as the system gives it, without its "\\?\" prefix:
// "\\?\C:\x" is "C:\x", "\\?\UNC\server\share" is "\\server\share".
std::wstring without_long_prefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Where the file open at `h` is replaced: its final path (the path as given
// when the file system cannot tell) and the attributes the new file keeps;
// access denied for a read-only file.
OsResult<ReplaceTarget> target_of_open_file(Platform& p, HANDLE h, std::string_view path) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return unexpected(last_error(p));
  if (info.FileAttributes & FILE_ATTRIBUTE_READONLY) return unexpected(p.os_error(ERROR_ACCESS_DENIED));
  ReplaceTarget target{std::string(path),
                       info.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE)};
  std::wstring final_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return target;
    if (n < final_path.size()) {
      final_path.resize(n);
      break;
    }
    final_path.resize(n);  // `n` counts the terminating NUL when the buffer was too small
  }
  target.path = from_wide(without_long_prefix(std::move(final_path)));
  return target;
}

}  // namespace

OsResult<ReplaceTarget> Win32Platform::replace_target(std::string_view path) {
  const std::wstring wpath = to_wide(path);
  // Opening the file follows its links: symbolic links and junctions on
  // Windows, and the POSIX links under Wine, which it shows as plain files.
  Handle h(::CreateFileW(wpath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h) return target_of_open_file(*this, h.get(), path);
  if (const DWORD err = ::GetLastError(); err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
    return unexpected(os_error(err));
  // No file yet, or a link to a file that is not there yet, which the new
  // file must not replace. Under Wine no query sees such a POSIX link, but a
  // file created at the path is created where the link leads: the file is
  // created empty to learn its final path, and removed again at once.
  Handle created(::CreateFileW(wpath.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!created) return unexpected(last_error(*this));
  auto target = target_of_open_file(*this, created.get(), path);
  LARGE_INTEGER size{};
  FILE_DISPOSITION_INFO remove{TRUE};
  // A file that is not empty was saved by another program meanwhile: it is
  // the file to replace.
  if (!target || !::GetFileSizeEx(created.get(), &size) || size.QuadPart != 0 ||
      !::SetFileInformationByHandle(created.get(), FileDispositionInfo, &remove, sizeof remove))
    return target;
  target->permissions.reset();
  return target;
}

OsResult<void> Win32Platform::rename_file(std::string_view from, std::string_view to) {
  if (!::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return unexpected(last_error(*this));
  return {};
}

bool Win32Platform::is_not_found(const OsError& error) const {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

bool Win32Platform::is_sharing_conflict(const OsError& error) const {
  return error.code == ERROR_SHARING_VIOLATION || error.code == ERROR_ACCESS_DENIED;
}

OsResult<void> Win32Platform::remove_file(std::string_view path) {
  if (!::DeleteFileW(to_wide(path).c_str())) return unexpected(last_error(*this));
  return {};
}

OsResult<void> Win32Platform::create_directories(std::string_view path) {
  const std::wstring w = to_wide(path);
  // Create each prefix that ends before a separator, then the whole path.
  for (std::size_t i = 1; i <= w.size(); ++i) {
    if (i == w.size() || w[i] == L'\\' || w[i] == L'/') {
      const std::wstring part = w.substr(0, i);
      if (part.empty() || part.back() == L':' || part == L"\\" || part == L"\\\\") continue;
      if (!::CreateDirectoryW(part.c_str(), nullptr)) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_ALREADY_EXISTS && err != ERROR_ACCESS_DENIED) return unexpected(os_error(err));
        if (err == ERROR_ACCESS_DENIED) {
          // A drive root or a folder of another user can refuse creation while existing.
          const DWORD attrs = ::GetFileAttributesW(part.c_str());
          if (attrs == INVALID_FILE_ATTRIBUTES) return unexpected(os_error(err));
        }
      }
    }
  }
  const DWORD attrs = ::GetFileAttributesW(w.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return unexpected(last_error(*this));
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return unexpected(os_error(ERROR_ALREADY_EXISTS));
  return {};
}

OsResult<std::string> Win32Platform::full_path(std::string_view path) {
  const std::wstring w = to_wide(path);
  std::wstring buf(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = ::GetFullPathNameW(w.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
    if (n == 0) return unexpected(last_error(*this));
    if (n < buf.size()) {
      buf.resize(n);
      return from_wide(buf);
    }
    buf.resize(n);  // n counts the terminating NUL when the buffer was too small
  }
}

OsResult<std::vector<DirEntry>> Win32Platform::list_directory(std::string_view path) {
  const std::string pattern = join(path, "*");
  WIN32_FIND_DATAW data{};
  HANDLE h = ::FindFirstFileExW(to_wide(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return unexpected(last_error(*this));
  std::vector<DirEntry> out;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    // A junction or symbolic link carries the attributes of the link, not of
    // its target: only a metadata query tells where it leads.
    EntryType type = EntryType::Other;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      type = EntryType::Unknown;
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      type = EntryType::Directory;
    }
    out.push_back({join(path, from_wide(name)), type});
  } while (::FindNextFileW(h, &data));
  ::FindClose(h);
  return out;
}

std::optional<std::string> Win32Platform::get_env(std::string_view name) {
  const std::wstring wname = to_wide(name);
  // A result of 0 means either "not set" or an empty value: only the error
  // code tells them apart, and an empty variable is set.
  std::wstring buf(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n);  // `n` is the size needed, with the terminating null
  }
  // A value with unpaired surrogates is not valid text.
  if (!text::is_valid_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf.data()), buf.size()))) {
    return std::nullopt;
  }
  return from_wide(buf);
}

void Win32Platform::write_stderr(std::string_view text) {
  HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return;
  DWORD mode = 0;
  if (::GetConsoleMode(h, &mode)) {
    const std::wstring w = to_wide(text);
    DWORD n = 0;
    ::WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &n, nullptr);
  } else {
    DWORD n = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  }
}

void Win32Platform::broadcast_environment_change() {
  using SendMessageTimeoutFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
  static const auto send_message_timeout = system_function<SendMessageTimeoutFn>(L"user32.dll", "SendMessageTimeoutW");
  if (send_message_timeout == nullptr) return;
  DWORD_PTR result = 0;
  send_message_timeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG,
                       5000, &result);
}

Platform& native() {
  static Win32Platform p;
  return p;
}

}  // namespace tarnix::platform
