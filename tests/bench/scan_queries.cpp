// The file queries that a scan cannot do without, as a program of its own:
// the floor that `tarnix scan` is measured against. Run in the folder that
// holds the "C:/Program Files/..." vendor folders, it lists each of them, and
// for each folder inside asks for bin/java.exe and bin/javac.exe and reads
// the release file whole, on as many threads as the scan uses (one per core,
// at most eight). It prints nothing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

int main() {
  const char* const vendors[] = {
      "C:/Program Files/Microsoft",
      "C:/Program Files/Java",
      "C:/Program Files/Eclipse Adoptium",
      "C:/Program Files/Eclipse Foundation",
      "C:/Program Files/Zulu",
      "C:/Program Files/Amazon Corretto",
      "C:/Program Files/BellSoft",
      "C:/Program Files/RedHat",
      "C:/Program Files/Semeru",
      "C:/Program Files/IBM",
      "C:/Program Files (x86)/Java",
      "C:/Program Files (x86)/Zulu",
      "C:/Program Files/GraalVM",
      "C:/Program Files/SapMachine",
  };
  std::vector<std::string> folders;
  for (const char* vendor : vendors) {
    const std::string base = vendor;
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (entry->d_type == DT_DIR && name != "." && name != "..") folders.push_back(base + "/" + name);
    }
    ::closedir(dir);
  }

  std::atomic<std::size_t> next{0};
  auto check = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < folders.size();) {
      struct stat st {};
      if (::stat((folders[i] + "/bin/java.exe").c_str(), &st) != 0) continue;
      if (::stat((folders[i] + "/bin/javac.exe").c_str(), &st) != 0) continue;
      const int fd = ::open((folders[i] + "/release").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char buffer[4096];
      while (::read(fd, buffer, sizeof buffer) > 0) {}
      ::close(fd);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < std::min(cores, 8u); ++t) helpers.emplace_back(check);
  check();
  for (std::thread& t : helpers) t.join();
  return 0;
}
