/* Registry reader for the earlier edition's data. One export, no state.
 *
 * readRegistryValue copies the raw data of one value below HKEY_CURRENT_USER into a buffer
 * the caller owns. On entry *bufferSize is the buffer's capacity in bytes; on return it is
 * the number of bytes written, or 0 when nothing was read (key or value absent, value larger
 * than the capacity, any other failure). When the key could be opened, the query's Win32
 * result code is written to standard output as one decimal line (0 success, 2 not found,
 * 234 more data). The library keeps no pointer to any of the four blocks.
 *
 * Exported undecorated ("readRegistryValue") with the WINAPI calling convention, so a
 * foreign-function caller can look it up by that name on every Windows architecture. */
#ifndef FLUZZ_HIVE_READER_H
#define FLUZZ_HIVE_READER_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef HIVE_READER_BUILD
#define HIVE_READER_API __declspec(dllexport)
#else
#define HIVE_READER_API __declspec(dllimport)
#endif

HIVE_READER_API void WINAPI readRegistryValue(const wchar_t* subKey, const wchar_t* valueName, BYTE* buffer,
                                              DWORD* bufferSize);

/* The type a caller of GetProcAddress casts the export to. */
typedef void(WINAPI* ReadRegistryValueFn)(const wchar_t* subKey, const wchar_t* valueName, BYTE* buffer,
                                          DWORD* bufferSize);

#ifdef __cplusplus
}
#endif

#endif
