#define HIVE_READER_BUILD
#include "hive_reader.h"

#include <stdio.h>

void WINAPI readRegistryValue(const wchar_t* subKey, const wchar_t* valueName, BYTE* buffer,
                              DWORD* bufferSize) {
  if (bufferSize == NULL) return;
  /* Without a buffer the query would succeed and report the value's size although nothing
   * was copied; the caller would then read bytes that were never written. */
  if (subKey == NULL || buffer == NULL) {
    *bufferSize = 0;
    return;
  }

  HKEY key = NULL;
  /* Read access to values only: no enumeration, no writing, no sub-key creation. */
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    *bufferSize = 0;
    return;
  }

  /* No type is asked for and none is checked: the raw bytes are the contract. */
  LONG result = RegQueryValueExW(key, valueName, NULL, NULL, buffer, bufferSize);
  printf("%ld\n", (long)result);
  fflush(stdout);

  /* Success leaves the written byte count in *bufferSize; ERROR_MORE_DATA leaves the size
   * the value would need there, which must not reach the caller as a byte count. */
  if (result != ERROR_SUCCESS) *bufferSize = 0;

  RegCloseKey(key);
}
