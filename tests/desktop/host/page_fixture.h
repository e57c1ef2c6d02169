// A small table of page files, compressed at run time, shaped like the
// page's build output.
#pragma once

#include <brotli/encode.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop/host/page_files.h"

namespace tarnix::host::testing {

// Files are added with add(), which compresses them. files() then builds a PageFile table whose
// pointers refer to the compressed strings held in entries_.
class PageFixture {
 public:
  PageFixture& add(std::string key, std::string content) {
    // The buffer is Brotli's worst-case bound plus 16 bytes. size goes in as that capacity, comes
    // back as the bytes written, and resize trims to it.
    std::string stored(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
    std::size_t size = stored.size();
    // Quality 5, default window, generic mode.
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                          reinterpret_cast<const uint8_t*>(content.data()), &size,
                          reinterpret_cast<uint8_t*>(stored.data()));
    stored.resize(size);
    entries_.push_back({std::move(key), content.size(), std::move(stored)});
    return *this;
  }

  // The table; valid until the next add().
  PageFiles files() {
    // The table is rebuilt on each call because growing entries_ in add() can move the stored
    // strings.
    table_.clear();
    for (const Entry& entry : entries_) {
      table_.push_back(
          {entry.key, entry.size, reinterpret_cast<const unsigned char*>(entry.stored.data()), entry.stored.size()});
    }
    return table_;
  }

  // Four files shaped like the build output: a page, a script that names the logo, a stylesheet,
  // and a 16-byte PNG header. The header is built with an explicit length because it contains NUL
  // bytes.
  static PageFixture desk_page() {
    PageFixture fixture;
    fixture
        .add("/index.html",
             "<!doctype html>\n<html lang=\"en\"><head></head><body><div id=\"root\"></div></body></html>")
        .add("/assets/index-BcENCKuV.js", "const logo = new URL('./app-logo-DSPSmUtE.png', import.meta.url);\n")
        .add("/assets/index-V_Gf-1b4.css", "body{margin:0}\n")
        .add("/assets/app-logo-DSPSmUtE.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    return fixture;
  }

 private:
  // size is the uncompressed length, and stored holds the compressed bytes.
  struct Entry {
    std::string key;
    std::size_t size;
    std::string stored;
  };
  std::vector<Entry> entries_;
  std::vector<PageFile> table_;
};

}  // namespace tarnix::host::testing
