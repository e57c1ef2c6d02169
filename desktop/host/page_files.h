// The embedded page files: each stored Brotli-compressed, decompressed anew
// for every request.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnix::host {

struct PageFile {
  std::string_view key;         // "/index.html", "/assets/index-HASH.js", ...
  std::size_t size;             // bytes once decompressed
  const unsigned char* stored;  // the Brotli stream
  std::size_t stored_size;
};

using PageFiles = std::span<const PageFile>;

// The table built into this program (generated at build time).
PageFiles embedded_page_files();

const PageFile* find_page_file(PageFiles files, std::string_view key);

// The file's content; none when the stream is damaged or does not
// decompress to exactly the recorded size.
std::optional<std::string> decompress(const PageFile& file);

}  // namespace tarnix::host
