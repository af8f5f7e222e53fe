// Stand-in for the registry reader library with the same export. The "registry" is the folder
// named by FAKE_HIVE_DIR: the value "Name" under the key path "Software\tanse\FluzzMates" is
// the file "Name" of that folder. Like the real library it reports 0 bytes when the key path
// differs, the value is absent or it does not fit the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::string narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void readRegistryValue(const char16_t* subKey,
                                                                         const char16_t* valueName,
                                                                         unsigned char* buffer,
                                                                         std::uint32_t* bufferSize) {
  const char* dir = std::getenv("FAKE_HIVE_DIR");
  if (!dir || narrow(subKey) != "Software\\tanse\\FluzzMates") {
    *bufferSize = 0;
    return;
  }
  const std::string path = std::string(dir) + "/" + narrow(valueName);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *bufferSize = 0;
    return;
  }
  std::string data;
  char chunk[1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, n);
  std::fclose(file);
  if (data.size() > *bufferSize) {
    *bufferSize = 0;  // more data than the buffer holds
    return;
  }
  std::memcpy(buffer, data.data(), data.size());
  *bufferSize = static_cast<std::uint32_t>(data.size());
}
