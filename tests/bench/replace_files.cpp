// The file work that a switch cannot do without, as a program of its own: the
// floor that `tarnix use` is measured against. It reads the registry file
// once, replaces it COUNT times by writing a file beside it and renaming that
// over it (one replacement per registry value a switch sets), then replaces
// the configuration file the way a save does (written, flushed, renamed).
//
//   replace_files REGISTRY_FILE COUNT CONFIG_FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string read_all(const char* path) {
  std::string bytes;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

bool replace(const std::string& path, const std::string& bytes, bool flush) {
  const std::string temp = path + ".floor";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (flush) ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: replace_files REGISTRY_FILE COUNT CONFIG_FILE\n", stderr);
    return 2;
  }
  const std::string registry = read_all(argv[1]);
  for (int i = 0, count = std::atoi(argv[2]); i < count; ++i) {
    if (!replace(argv[1], registry, false)) return 1;
  }
  return replace(argv[3], read_all(argv[3]), true) ? 0 : 1;
}
