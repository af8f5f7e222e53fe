// Loads a serial_bridge library from a given path and calls one export once, for the cases
// that need a bridge in a fresh process (a different folder, no runtime started yet).
//
//   bridge_probe <library path> <Serialize|Deserialize> <input as hex>
//
// Standard output and standard error carry what the bridge wrote; the probe adds one line to
// standard error at the end: "result=<n> out=<null|block>". Exit 0 when the call was made.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using ConvertFn = std::int32_t (*)(const std::uint8_t*, std::int32_t, std::uint8_t**);

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bridge_probe <library> <Serialize|Deserialize> <hex>\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 3;
  }
  auto convert = reinterpret_cast<ConvertFn>(dlsym(library, argv[2]));
  if (convert == nullptr) {
    std::fprintf(stderr, "export %s missing\n", argv[2]);
    return 4;
  }

  std::string hex = argv[3];
  std::vector<std::uint8_t> input;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    input.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(&input);  // must be overwritten
  std::int32_t result = convert(input.data(), static_cast<std::int32_t>(input.size()), &out);
  std::fflush(stdout);
  std::fprintf(stderr, "result=%d out=%s\n", result, out == nullptr ? "null" : "block");
  if (result >= 0) std::free(out);
  return 0;
}
