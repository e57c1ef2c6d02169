/*
 * Finds an embedded page file by its exact key with a linear scan, and decompresses its Brotli
 * stream into a buffer sized from the recorded size.
 */
#include "desktop/host/page_files.h"

#include <brotli/decode.h>

namespace tarnix::host {

const PageFile* find_page_file(PageFiles files, std::string_view key) {
  for (const PageFile& file : files) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

std::optional<std::string> decompress(const PageFile& file) {
  std::string out(file.size, '\0');
  std::size_t decoded = out.size();
  // One spare byte so that a stream longer than recorded is caught.
  out.push_back('\0');
  std::size_t room = out.size();
  BrotliDecoderResult result =
      BrotliDecoderDecompress(file.stored_size, file.stored, &room, reinterpret_cast<uint8_t*>(out.data()));
  // room comes back as the bytes written: with size 10 and a buffer of 11, an 11-byte stream
  // leaves room 11, a shorter one under 10, both refused.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || room != decoded) return std::nullopt;
  out.resize(decoded);
  return out;
}

}  // namespace tarnix::host
