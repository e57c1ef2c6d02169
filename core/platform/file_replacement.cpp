/*
 * Replaces a file in two steps. prepare resolves the real target and writes the new bytes to a
 * randomly named temporary file beside it. commit moves that file over the target, retrying
 * sharing conflicts, and then sweeps away old temporary files of the same name. Until commit
 * succeeds, the destructor removes the temporary file; a move hands this duty on. replace_file
 * runs both steps at once.
 */
#include "core/platform/file_replacement.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <utility>

#include "core/text/hex.h"
#include "core/text/split.h"

namespace tarnix::platform {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempHexDigits = 12;

constexpr int kMoveTries = 20;
constexpr auto kFirstMoveWait = std::chrono::milliseconds(2);
constexpr auto kLongestMoveWait = std::chrono::milliseconds(100);

std::string temp_name(const std::string& path) {
  // One generator per process, seeded once. The name takes the low 48 bits as 12 hex digits,
  // lowest first: "a.json" becomes "a.json.<12 digits>.tmp".
  static std::mt19937_64 rng{std::random_device{}()};
  std::string name = path + ".";
  std::uint64_t r = rng();
  for (std::size_t i = 0; i < kTempHexDigits; ++i, r >>= 4) name.push_back(text::hex_digit(static_cast<unsigned>(r)));
  return name + std::string(kTempSuffix);
}

// Whether `name` is that of a temporary file of the file `file_name`.
bool is_temp_name(std::string_view name, std::string_view file_name) {
  // The exact length is checked first, so the prefix and suffix checks stay in range.
  if (name.size() != file_name.size() + 1 + kTempHexDigits + kTempSuffix.size()) return false;
  if (!text::starts_with(name, file_name) || name[file_name.size()] != '.' ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return false;
  const std::string_view digits = name.substr(file_name.size() + 1, kTempHexDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporary files of `file_name` in `folder` that were last
// written kLeftoverAge ago or earlier (by the platform's clock). A file that
// cannot be removed stays; nothing is reported.
void remove_leftovers(Platform& p, std::string_view folder, std::string_view file_name) {
  auto entries = p.list_directory(folder);
  if (!entries) return;
  const auto now = p.now();
  for (const auto& entry : *entries) {
    if (!is_temp_name(text::last_path_part(entry.path), file_name)) continue;
    auto info = p.metadata(entry.path);
    // Entries whose metadata fails, folders, and files younger than kLeftoverAge are kept.
    if (!info || info->is_directory || now - info->modified < kLeftoverAge) continue;
    (void)p.remove_file(entry.path);
  }
}

OsResult<void> move_patiently(Platform& p, const std::string& from, const std::string& to) {
  auto wait = kFirstMoveWait;
  // Waits grow 2, 4, 8, 16, 32, 64 ms, then hold at 100 ms, about 1.4 s over the 20 tries. Any
  // error other than a sharing conflict is returned at once.
  for (int attempt = 1;; ++attempt) {
    auto moved = p.rename_file(from, to);
    if (moved || attempt == kMoveTries || !p.is_sharing_conflict(moved.error())) return moved;
    p.sleep_for(wait);
    wait = std::min(2 * wait, kLongestMoveWait);
  }
}

}  // namespace

FileReplacement::FileReplacement(Platform& p, ReplaceTarget target, std::string temp)
    : p_(&p), target_(std::move(target)), temp_(std::move(temp)) {}

// The moved-from object's temp_ is emptied, so its destructor removes nothing.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : p_(other.p_), target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})) {}

FileReplacement::~FileReplacement() {
  if (!temp_.empty()) (void)p_->remove_file(temp_);
}

OsResult<FileReplacement> FileReplacement::prepare(Platform& p, std::string_view path, std::string_view bytes) {
  auto target = p.replace_target(path);
  if (!target) return pass_error(target);
  std::string temp = temp_name(target->path);
  // A partly written temporary file is removed before the error is passed on.
  if (auto written = p.write_file(temp, bytes, target->permissions); !written) {
    (void)p.remove_file(temp);
    return pass_error(written);
  }
  return FileReplacement(p, std::move(*target), std::move(temp));
}

OsResult<void> FileReplacement::commit() {
  if (auto moved = move_patiently(*p_, temp_, target_.path); !moved) return moved;
  // Once moved, the temporary name is gone; clearing it stops the destructor from trying to remove
  // it.
  temp_.clear();
  const std::string_view path = target_.path;
  // Example: "cfg\\a.json" sweeps "cfg" for "a.json"; "/a.json" keeps "/" as the folder; a bare
  // name sweeps ".". The sweep's outcome never changes commit's success.
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) {
    remove_leftovers(*p_, ".", path);
  } else {
    remove_leftovers(*p_, path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1));
  }
  return {};
}

OsResult<void> replace_file(Platform& p, std::string_view path, std::string_view bytes) {
  auto replacement = FileReplacement::prepare(p, path, bytes);
  if (!replacement) return pass_error(replacement);
  return replacement->commit();
}

}  // namespace tarnix::platform
