// Hexadecimal digits.
#pragma once

namespace tarnix::text {

// The lower-case digit of the low four bits of `v`.
inline char hex_digit(unsigned v) { return "0123456789abcdef"[v & 0xF]; }

// The value of a hexadecimal digit of either case; -1 for any other character.
inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace tarnix::text
