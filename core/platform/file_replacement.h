// Replacing a file's whole content so that a crash at any moment leaves it
// whole, old or new: the new content is written and flushed to a temporary
// file beside the file, which is then moved over it.
//
// The file is what the path is: a link is written through into the file it
// leads to, whose permissions the new content keeps, and a read-only file is
// refused. Temporary files are named <file>.<12 hex digits>.tmp, unique
// enough that two programs replacing the same file at once never write into
// the same one; those that killed replacements left are removed by a later
// replacement once they are old enough.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/platform/platform.h"

namespace tarnix::platform {

// A temporary file older than this belongs to a replacement that was killed:
// no write takes minutes, so nobody is still writing it.
inline constexpr auto kLeftoverAge = std::chrono::minutes(5);

// One replacement, in two steps, for a caller that does something between
// them: `prepare` writes the new content beside the file, `commit` moves it
// over the file. A replacement that is not committed removes its temporary
// file when it is destroyed, and the file stays as it was.
class FileReplacement {
 public:
  static OsResult<FileReplacement> prepare(Platform& p, std::string_view path, std::string_view bytes);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  ~FileReplacement();

  // The file that is replaced (links followed) and what it keeps of it.
  const ReplaceTarget& target() const { return target_; }

  // Moves the new content over the file. On Windows a move onto a file that
  // another program has open fails until that program closes it, which takes
  // moments: such a move is tried again, with waits that double, a bounded
  // number of times. Then removes the leftovers of killed replacements.
  OsResult<void> commit();

 private:
  FileReplacement(Platform& p, ReplaceTarget target, std::string temp);

  Platform* p_;
  ReplaceTarget target_;
  std::string temp_;  // empty once moved or handed on
};

// Both steps at once.
OsResult<void> replace_file(Platform& p, std::string_view path, std::string_view bytes);

}  // namespace tarnix::platform
