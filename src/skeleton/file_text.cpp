/*
 * Opens files by UTF-8 name in binary mode, so their bytes reach the caller without newline
 * translation.
 */
#include "skeleton/file_text.h"

#include <fstream>
#include <iterator>

namespace fluzz::skeleton {

std::filesystem::path pathFromUtf8(const std::string& utf8Path) {
  // The char8_t string makes the path constructor decode the bytes as UTF-8.
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

std::optional<std::string> readFileText(const std::string& utf8Path) {
  std::ifstream in(pathFromUtf8(utf8Path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace fluzz::skeleton
