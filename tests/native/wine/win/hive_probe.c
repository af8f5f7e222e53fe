/* Loads hive_reader.dll the way the application does (LoadLibrary by file name, export looked
 * up by its undecorated name) and calls it once.
 *
 *   hive_probe.exe <subKey> <valueName> <capacity>
 *
 * Standard output is left to the library, so the caller sees exactly what it wrote there.
 * The probe reports on standard error, one line: "size=<n> data=<hex of the first n bytes>".
 * Exit codes: 0 called, 2 bad arguments, 3 library not loadable, 4 export missing. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

typedef void(WINAPI* ReadRegistryValueFn)(const wchar_t*, const wchar_t*, BYTE*, DWORD*);

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: hive_probe <subKey> <valueName> <capacity>\n");
    return 2;
  }
  DWORD capacity = (DWORD)wcstoul(argv[3], NULL, 10);

  HMODULE library = LoadLibraryW(L"hive_reader.dll");
  if (library == NULL) {
    fprintf(stderr, "cannot load hive_reader.dll: %lu\n", GetLastError());
    return 3;
  }
  ReadRegistryValueFn read =
      (ReadRegistryValueFn)(void (*)(void))GetProcAddress(library, "readRegistryValue");
  if (read == NULL) {
    fprintf(stderr, "export readRegistryValue missing\n");
    return 4;
  }

  /* One spare byte past the capacity, so a write beyond it would show up. */
  BYTE* buffer = (BYTE*)malloc((size_t)capacity + 1);
  if (buffer == NULL) return 2;
  memset(buffer, 0xA5, (size_t)capacity + 1);
  DWORD size = capacity;
  read(argv[1], argv[2], buffer, &size);

  fprintf(stderr, "size=%lu data=", (unsigned long)size);
  for (DWORD i = 0; i < size && i < capacity; ++i) fprintf(stderr, "%02x", buffer[i]);
  fprintf(stderr, "%s\n", buffer[capacity] == 0xA5 ? "" : " OVERRUN");
  free(buffer);
  FreeLibrary(library);
  return 0;
}
