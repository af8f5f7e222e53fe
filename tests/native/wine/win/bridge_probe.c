/* Loads a Windows build of serial_bridge from a given path and calls one export once.
 *
 *   bridge_probe.exe <library path> <Serialize|Deserialize> <input as hex> [<length>]
 *
 * <length> overrides the length passed with the input (to pass a negative one). Standard
 * output and standard error carry what the bridge wrote; the probe adds one line to standard
 * error: "result=<n> out=<null|block>", and releases a returned block with GlobalFree.
 * Exit codes: 0 called, 2 bad arguments, 3 library not loadable, 4 export missing. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

typedef int32_t(__stdcall* ConvertFn)(const uint8_t*, int32_t, uint8_t**);

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    fprintf(stderr, "usage: bridge_probe <library> <Serialize|Deserialize> <hex> [<length>]\n");
    return 2;
  }
  HMODULE library = LoadLibraryW(argv[1]);
  if (library == NULL) {
    fprintf(stderr, "cannot load the library: %lu\n", GetLastError());
    return 3;
  }
  char exportName[32];
  if (WideCharToMultiByte(CP_ACP, 0, argv[2], -1, exportName, sizeof exportName, NULL, NULL) == 0) return 2;
  ConvertFn convert = (ConvertFn)(void (*)(void))GetProcAddress(library, exportName);
  if (convert == NULL) {
    fprintf(stderr, "export %s missing\n", exportName);
    return 4;
  }

  size_t digits = wcslen(argv[3]);
  uint8_t* input = (uint8_t*)malloc(digits / 2 + 1);
  if (input == NULL) return 2;
  int32_t length = 0;
  for (size_t i = 0; i + 1 < digits; i += 2) {
    wchar_t pair[3] = {argv[3][i], argv[3][i + 1], 0};
    input[length++] = (uint8_t)wcstoul(pair, NULL, 16);
  }
  if (argc == 5) length = (int32_t)wcstol(argv[4], NULL, 10);

  uint8_t* out = input; /* must be overwritten */
  int32_t result = convert(input, length, &out);
  fflush(stdout);
  fprintf(stderr, "result=%d out=%s\n", (int)result, out == NULL ? "null" : "block");
  if (result >= 0 && out != NULL) GlobalFree(out);
  free(input);
  return 0;
}
