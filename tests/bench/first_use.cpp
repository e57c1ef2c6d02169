// Reads valgrind lackey traces (--trace-mem=yes) of runs of one program from
// standard input and prints, one per line, the names of the program's
// symbols in the order the runs first used them: functions by the
// instructions run, data by the bytes read or written.
//
//   first_use SYMBOLS < traces
//
// SYMBOLS is the output of `nm -n -S --defined-only PROGRAM`. Addresses that
// fall in no symbol of a known size (the heap, the stack, the loader) are
// skipped.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Symbol {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::string name;
};

std::vector<Symbol> read_symbols(const char* path) {
  std::ifstream in(path);
  std::vector<Symbol> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string address, size, type, name;
    if (!(fields >> address >> size >> type >> name)) continue;  // no size: nothing to place
    Symbol s{std::stoull(address, nullptr, 16), std::stoull(size, nullptr, 16), name};
    if (s.size > 0) out.push_back(std::move(s));
  }
  std::sort(out.begin(), out.end(), [](const Symbol& a, const Symbol& b) { return a.start < b.start; });
  return out;
}

const Symbol* find(const std::vector<Symbol>& symbols, std::uint64_t address) {
  auto it = std::upper_bound(symbols.begin(), symbols.end(), address,
                             [](std::uint64_t a, const Symbol& s) { return a < s.start; });
  if (it == symbols.begin()) return nullptr;
  --it;
  return address < it->start + it->size ? &*it : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: first_use SYMBOLS < traces\n";
    return 2;
  }
  const std::vector<Symbol> symbols = read_symbols(argv[1]);
  std::unordered_set<const Symbol*> seen;
  std::string line;
  while (std::getline(std::cin, line)) {
    // "I  04016f0,3" for an instruction, " L 0402a10,8" (also S, M) for data.
    const std::size_t kind = line.find_first_not_of(' ');
    if (kind == std::string::npos || std::string_view("ILSM").find(line[kind]) == std::string_view::npos) continue;
    const std::size_t hex = line.find_first_not_of(' ', kind + 1);
    if (hex == std::string::npos) continue;
    std::uint64_t address = 0;
    try {
      address = std::stoull(line.substr(hex), nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    const Symbol* s = find(symbols, address);
    if (s && seen.insert(s).second) std::cout << s->name << '\n';
  }
  return 0;
}
