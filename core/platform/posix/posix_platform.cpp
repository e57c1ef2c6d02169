#include "core/platform/posix/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/text/utf.h"

namespace tarnix::platform {

std::string posix_path(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

OsError os_error_from_errno(int err) {
  const auto code = static_cast<std::uint32_t>(err);
  return {code, os_error_description(std::strerror(err), code)};
}

std::string PosixPlatform::describe_os_error(std::uint32_t code) {
  return os_error_from_errno(static_cast<int>(code)).description;
}

std::optional<std::string> PosixPlatform::roaming_app_data() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x);
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config";
  return std::nullopt;
}

OsResult<FileInfo> PosixPlatform::metadata(std::string_view path) {
  struct stat st {};
  if (::stat(posix_path(path).c_str(), &st) != 0) return unexpected(os_error_from_errno(errno));
  const auto since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return FileInfo{S_ISDIR(st.st_mode),
                  std::chrono::system_clock::time_point(
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch))};
}

bool PosixPlatform::is_not_found(const OsError& error) const { return error.code == ENOENT || error.code == ENOTDIR; }

std::chrono::system_clock::time_point PosixPlatform::now() { return std::chrono::system_clock::now(); }

void PosixPlatform::sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// Environment-change broadcasts have no receiver here.
void PosixPlatform::broadcast_environment_change() {}

bool PosixPlatform::is_administrator() { return ::geteuid() == 0; }

namespace {

// read(2), again when a signal interrupted it.
ssize_t read_some(int fd, char* at, std::size_t room) {
  ssize_t n;
  do {
    n = ::read(fd, at, room);
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

OsResult<std::string> read_to_end_and_close(int fd, std::size_t max_size) {
  // Only a regular file is read: a FIFO could block the read for good and a
  // device such as /dev/zero never ends. The status also tells how much room
  // the text needs: the file's size and one byte to see its end, or, for a
  // file whose status tells no size, a first guess that grows. The room never
  // passes one byte over `max_size`, the byte that shows a file too large.
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (static_cast<std::uintmax_t>(st.st_size) > max_size) {
    err = EFBIG;
  }
  if (err != 0) {
    ::close(fd);
    return unexpected(os_error_from_errno(err));
  }
  const std::size_t room_limit = max_size == kNoSizeLimit ? max_size : max_size + 1;
  const std::size_t stated = static_cast<std::size_t>(st.st_size);
  std::string out(std::min(stated > 0 ? stated + 1 : std::size_t{4096}, room_limit), '\0');
  std::size_t size = 0;
  ssize_t n;
  while ((n = read_some(fd, out.data() + size, out.size() - size)) > 0) {
    size += static_cast<std::size_t>(n);
    if (size > max_size) break;
    if (size == out.size()) out.resize(std::min(2 * out.size(), room_limit));
  }
  if (n < 0) err = errno;
  ::close(fd);
  if (n < 0) return unexpected(os_error_from_errno(err));
  if (size > max_size) return unexpected(os_error_from_errno(EFBIG));
  out.resize(size);
  return out;
}

OsResult<std::string> PosixPlatform::read_file(std::string_view path, std::size_t max_size) {
  // Opened without waiting: opening a FIFO for reading would otherwise wait
  // for a writer. (The flag changes nothing for a regular file.)
  const int fd = ::open(posix_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return unexpected(os_error_from_errno(errno));
  return read_to_end_and_close(fd, max_size);
}

OsResult<void> PosixPlatform::write_file(std::string_view path, std::string_view bytes,
                                         std::optional<std::uint32_t> permissions) {
  // A file that takes over another's mode is private until it has it, and
  // then has it exactly, whatever the umask.
  const int fd = ::open(posix_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions ? 0600 : 0644);
  if (fd < 0) return unexpected(os_error_from_errno(errno));
  auto fail = [fd](int err) -> OsResult<void> {
    ::close(fd);
    return unexpected(os_error_from_errno(err));
  };
  // A file system without modes (a FAT stick) refuses the change: the file
  // keeps what it has.
  if (permissions) (void)::fchmod(fd, static_cast<mode_t>(*permissions & 0777));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && errno != EINVAL) return fail(errno);
  if (::close(fd) != 0) return unexpected(os_error_from_errno(errno));
  return {};
}

namespace {

// The folder part of a path ("." when it has none), for a link's relative target.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the user may not write the file: root may write anything, so for
// root the mode bits alone decide, as they do for everyone's editor.
bool is_read_only(const std::string& path, const struct stat& st, int& err) {
  if (::geteuid() == 0) {
    err = EACCES;
    return (st.st_mode & 0222) == 0;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
  err = errno;
  return err == EACCES || err == EPERM || err == EROFS;
}

}  // namespace

OsResult<ReplaceTarget> PosixPlatform::replace_target(std::string_view path) {
  constexpr int kMaxLinks = 40;  // as the kernel counts them
  std::string at = posix_path(path);
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) return ReplaceTarget{at, std::nullopt};  // a new file, or a link to one
      return unexpected(os_error_from_errno(errno));
    }
    if (!S_ISLNK(st.st_mode)) {
      if (int err = 0; is_read_only(at, st, err)) return unexpected(os_error_from_errno(err));
      return ReplaceTarget{at, static_cast<std::uint32_t>(st.st_mode & 0777)};
    }
    if (links == kMaxLinks) return unexpected(os_error_from_errno(ELOOP));
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size + 1 : 256), '\0');
    ssize_t n;
    while ((n = ::readlink(at.c_str(), target.data(), target.size())) == static_cast<ssize_t>(target.size()))
      target.resize(2 * target.size());
    if (n < 0) return unexpected(os_error_from_errno(errno));
    target.resize(static_cast<std::size_t>(n));
    at = !target.empty() && target.front() == '/' ? target : folder_of(at) + "/" + target;
  }
}

OsResult<void> PosixPlatform::rename_file(std::string_view from, std::string_view to) {
  if (::rename(posix_path(from).c_str(), posix_path(to).c_str()) != 0) return unexpected(os_error_from_errno(errno));
  return {};
}

OsResult<void> PosixPlatform::remove_file(std::string_view path) {
  if (::unlink(posix_path(path).c_str()) != 0) return unexpected(os_error_from_errno(errno));
  return {};
}

OsResult<void> PosixPlatform::create_directories(std::string_view path) {
  const std::string p = posix_path(path);
  // A folder that is there already, as it is at nearly every save, takes
  // one query.
  if (struct stat existing{}; ::stat(p.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return {};
  std::string partial;
  std::size_t i = 0;
  while (i <= p.size()) {
    const std::size_t next = p.find('/', i);
    const std::size_t end = next == std::string::npos ? p.size() : next;
    partial = p.substr(0, end);
    if (!partial.empty() && partial != "/") {
      if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return unexpected(os_error_from_errno(errno));
    }
    if (next == std::string::npos) break;
    i = next + 1;
  }
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return unexpected(os_error_from_errno(errno));
  if (!S_ISDIR(st.st_mode)) return unexpected(os_error_from_errno(ENOTDIR));
  return {};
}

OsResult<std::string> PosixPlatform::full_path(std::string_view path) {
  if (path.empty()) return unexpected(os_error_from_errno(ENOENT));
  if (is_absolute(path)) return resolve_full_path("/", path, '/');
  std::string cwd(256, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return unexpected(os_error_from_errno(errno));
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return resolve_full_path(cwd, path, '/');
}

OsResult<std::vector<DirEntry>> PosixPlatform::list_directory(std::string_view path) {
  DIR* d = ::opendir(posix_path(path).c_str());
  if (!d) return unexpected(os_error_from_errno(errno));
  // Names are joined with the separator the folder is written with, so that
  // a folder given as C:\x lists C:\x\name, not C:\x/name.
  const char sep = path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos ? '\\' : '/';
  std::string base(path);
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base.push_back(sep);
  std::vector<DirEntry> out;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    EntryType type = EntryType::Unknown;
    if (e->d_type == DT_DIR) {
      type = EntryType::Directory;
    } else if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) {
      type = EntryType::Other;
    }
    out.push_back({base + text::utf8_lossy(name), type});
  }
  ::closedir(d);
  return out;
}

std::optional<std::string> PosixPlatform::get_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  std::string s(v);
  if (!text::is_valid_utf8(s)) return std::nullopt;
  return s;
}

void PosixPlatform::write_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

Platform& native() {
  static PosixPlatform p;
  return p;
}

}  // namespace tarnix::platform
