// The Windows registry and the Administrator check.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform/win32/win32_platform.h"

namespace tarnix::platform {
namespace {

// Wraps an open registry key handle as a RegKey that closes the handle when destroyed. open_key
// opens a key under the current user or local machine root with the caller's access mask and hands
// the handle to that wrapper. Reads retry with a larger buffer until the value fits, while writes
// and deletes pass raw bytes straight through. Each failure code becomes an OS error through the
// shared platform. is_administrator separately asks whether the caller's token belongs to the
// built-in Administrators group.
class Win32RegKey final : public RegKey {
 public:
  // The key keeps a reference to the platform for building errors, so the platform must outlive
  // every key it opens.
  Win32RegKey(Platform& p, HKEY key) : platform_(p), key_(key) {}
  ~Win32RegKey() override { RegCloseKey(key_); }
  // Copies are deleted because two wrappers would close the same handle twice.
  Win32RegKey(const Win32RegKey&) = delete;
  Win32RegKey& operator=(const Win32RegKey&) = delete;

  OsResult<RegValue> query_value(std::string_view name) override {
    const std::wstring wname = to_wide(name);
    // Values may be of any length: grow the buffer until the whole value fits.
    std::vector<BYTE> buffer(512);
    for (;;) {
      DWORD type = REG_NONE;
      DWORD size = static_cast<DWORD>(buffer.size());
      LSTATUS rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type, buffer.data(), &size);
      if (rc == ERROR_SUCCESS) {
        RegValue value;
        value.type = type;
        // On success `size` is the byte count actually stored, so `data` holds exactly the value's
        // bytes, including any terminators saved with string values.
        value.data.assign(reinterpret_cast<const char*>(buffer.data()), size);
        return value;
      }
      // Any other failure, such as a missing value, is returned as an error rather than retried.
      if (rc != ERROR_MORE_DATA) return unexpected(platform_.os_error(static_cast<std::uint32_t>(rc)));
      // `size` now holds the size needed; the value may still grow between
      // calls, so always make room for at least twice the current buffer.
      buffer.resize(std::max<std::size_t>(static_cast<std::size_t>(size) + 2, buffer.size() * 2));
    }
  }

  OsResult<void> set_value(std::string_view name, std::uint32_t type, std::string_view data) override {
    const std::wstring wname = to_wide(name);
    LSTATUS rc = RegSetValueExW(key_, wname.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS) return unexpected(platform_.os_error(static_cast<std::uint32_t>(rc)));
    return {};
  }

  OsResult<void> delete_value(std::string_view name) override {
    const std::wstring wname = to_wide(name);
    LSTATUS rc = RegDeleteValueW(key_, wname.c_str());
    // A value that is already absent counts as deleted, so repeating a delete still succeeds.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
      return unexpected(platform_.os_error(static_cast<std::uint32_t>(rc)));
    return {};
  }

  OsResult<std::vector<std::string>> subkeys() override {
    std::vector<std::string> names;
    // Key names are at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      // The length is reset on each pass because the call overwrites it with the name's length,
      // not counting the terminator.
      DWORD length = static_cast<DWORD>(std::size(name));
      LSTATUS rc = RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      // A name that does not fit the buffer is skipped, so it is left out of the list rather than
      // failing the call.
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS) return unexpected(platform_.os_error(static_cast<std::uint32_t>(rc)));
      names.push_back(from_wide(std::wstring_view(name, length)));
    }
    return names;
  }

 private:
  Platform& platform_;
  HKEY key_;
};

}  // namespace

OsResult<std::unique_ptr<RegKey>> Win32Platform::open_key(RegRoot root, std::string_view subkey, std::uint32_t access) {
  // Every root other than CurrentUser opens under the local machine root.
  HKEY base = root == RegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(base, to_wide(subkey).c_str(), 0, static_cast<REGSAM>(access), &key);
  if (rc != ERROR_SUCCESS) return unexpected(os_error(static_cast<std::uint32_t>(rc)));
  return std::unique_ptr<RegKey>(std::make_unique<Win32RegKey>(*this, key));
}

bool Win32Platform::is_administrator() {
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators)) {
    // If the group's SID cannot be built, the caller is reported as not an administrator.
    return false;
  }
  BOOL member = FALSE;
  const BOOL checked = CheckTokenMembership(nullptr, administrators, &member);
  FreeSid(administrators);
  // A failed membership check also reads as not an administrator, because both results must be
  // true.
  return checked && member;
}

}  // namespace tarnix::platform
