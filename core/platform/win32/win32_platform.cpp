#include "core/platform/win32/win32_platform.h"

#include <windows.h>

#include <algorithm>
#include <shlobj.h>
#include <knownfolders.h>

#include "core/text.h"

namespace tarnix::platform {
namespace {

OsError last_error(Platform& p) { return p.os_error(::GetLastError()); }

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace

std::wstring to_wide(std::string_view s) {
  const std::u16string u = text::utf8_to_utf16_lossy(s);
  return std::wstring(u.begin(), u.end());
}

std::string from_wide(std::wstring_view s) {
  return text::utf16_to_utf8(std::u16string(s.begin(), s.end()));
}

std::string Win32Platform::describe_os_error(std::uint32_t code) {
  wchar_t* buf = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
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
  return msg + " (os error " + std::to_string(code) + ")";
}

std::optional<std::string> Win32Platform::roaming_app_data() {
  PWSTR path = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
  std::optional<std::string> out;
  if (SUCCEEDED(hr) && path) out = from_wide(path);
  ::CoTaskMemFree(path);
  return out;
}

OsResult<FileInfo> Win32Platform::metadata(std::string_view path) {
  // Opening the object follows links, as the metadata query must.
  Handle h(::CreateFileW(to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return unexpected(last_error(*this));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)) return unexpected(last_error(*this));
  return FileInfo{(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

OsResult<std::string> Win32Platform::read_file(std::string_view path) {
  Handle h(::CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return unexpected(last_error(*this));
  std::string out;
  char buf[65536];
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return unexpected(last_error(*this));
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

OsResult<void> Win32Platform::write_file(std::string_view path, std::string_view bytes) {
  Handle h(::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
  if (!h.valid()) return unexpected(last_error(*this));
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

OsResult<void> Win32Platform::rename_file(std::string_view from, std::string_view to) {
  if (!::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return unexpected(last_error(*this));
  return {};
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
  DWORD size = ::GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring buf(size, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), buf.data(), size);
  if (n == 0 || n >= size) return std::nullopt;
  buf.resize(n);
  // A value with unpaired surrogates is not valid text.
  for (std::size_t i = 0; i < buf.size(); ++i) {
    const wchar_t c = buf[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= buf.size() || buf[i + 1] < 0xDC00 || buf[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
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

Platform& native() {
  static Win32Platform p;
  return p;
}

}  // namespace tarnix::platform
