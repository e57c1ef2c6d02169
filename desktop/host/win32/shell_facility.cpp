// The opener on Win32: a path or an address within the opener's scope goes to
// the system's default handler (ShellExecuteExW, never a shell), on a worker
// thread; a folder always opens as a folder, and a document only when the
// system does not count its type as dangerous either. The answer is handed
// back to the main thread.
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/host/facilities.h"
#include "desktop/host/opener_scope.h"
#include "desktop/host/page_scripts.h"
#include "desktop/host/win32/main_window.h"
#include "desktop/host/win32/text.h"

namespace tarnix::host {
namespace {

using nlohmann::json;

// Where a link leads when its end is a folder: that folder's drive path, as
// the system names it once every link on the way is followed; none when the
// end is anything else, or a folder without a drive path (a share, a volume
// with no letter).
std::optional<std::string> folder_behind_link(const std::wstring& link) {
  HANDLE end = CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (end == INVALID_HANDLE_VALUE) return std::nullopt;  // dangling
  BY_HANDLE_FILE_INFORMATION info{};
  std::wstring path;
  if (GetFileType(end) == FILE_TYPE_DISK && GetFileInformationByHandle(end, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const DWORD size = GetFinalPathNameByHandleW(end, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size > 0) {
      path.resize(size);
      const DWORD length = GetFinalPathNameByHandleW(end, path.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      path.resize(length < size ? length : 0);
    }
  }
  CloseHandle(end);
  // "\\?\C:\..."; a share's is "\\?\UNC\...".
  const std::wstring_view drive_prefix = L"\\\\?\\";
  if (path.size() < drive_prefix.size() + 3 || path.compare(0, drive_prefix.size(), drive_prefix) != 0 ||
      path[drive_prefix.size() + 1] != L':' || path[drive_prefix.size() + 2] != L'\\')
    return std::nullopt;
  return win32::narrow(path.substr(drive_prefix.size()));
}

// What a path names, its last component not followed. Its own attributes
// say whether it is a link: a junction and a symbolic link are reparse
// points (and Wine shows a Unix symbolic link to a folder as one); a link is
// followed only to learn whether its end is a folder. Anything else is judged
// on a handle opened on the path itself, so a device name ("NUL.txt") opens
// the device, which is no disk file.
std::optional<PathFacts> look_at(std::string_view path) {
  const std::wstring wide = win32::wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (auto folder = folder_behind_link(wide)) return PathFacts{PathKind::FolderLink, false, *folder};
    return PathFacts{PathKind::Link};
  }
  HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  const bool known = disk && GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return PathFacts{PathKind::Other};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathFacts{PathKind::Link};
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathFacts{PathKind::Folder};
  return PathFacts{PathKind::File};
}

CommandReply open_with_default_handler(const OpenRequest& request) {
  const std::string& target = request.target;
  const OpenerTarget kind = request.kind;
  std::wstring file = win32::wide(request.opened);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (kind == OpenerTarget::Folder) {
    // A folder whose name ends like a program's still opens as a folder (a
    // link to one opens as the folder it leads to).
    info.fMask |= SEE_MASK_CLASSNAME;
    info.lpClass = L"Folder";
  } else if (kind == OpenerTarget::File) {
    const wchar_t* type = PathFindExtensionW(file.c_str());
    if (type && *type && AssocIsDangerous(type))
      return {false, "Not allowed to open " + target + ": it runs a program"};
  }
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  BOOL opened = ShellExecuteExW(&info);
  DWORD error = opened ? 0 : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!opened) return {false, "Could not open " + target + ": " + platform::describe_system_error(error)};
  return {true, "null"};
}

void open_link_command(const FacilityContext& context, const json& args, Responder respond) {
  auto request = read_open_request(args, look_at);
  if (!request) {
    respond({false, request.error()});
    return;
  }
  HWND window = static_cast<HWND>(context.window);
  // Owned by the reply's task on the main thread (left when the window is gone).
  auto* held = new Responder(std::move(respond));
  std::thread([window, request = std::move(*request), held] {
    CommandReply reply = open_with_default_handler(request);
    win32::post_to_window(window, [held, reply] {
      std::unique_ptr<Responder> respond(held);
      (*respond)(reply);
    });
  }).detach();
}

}  // namespace

Facility shell_facility() { return {"shell", link_page_script(), {{"open", open_link_command}}}; }

}  // namespace tarnix::host
