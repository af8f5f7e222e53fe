#pragma once

// Serializer bridge: two byte-to-byte conversions done by the managed conversion library
// PackHelper (class PackHelper.BinaryFormatterHelper), which the bridge hosts in an embedded
// managed runtime. PackHelper.dll is looked up in the folder this library was loaded from.
//
// Both exports copy `length` bytes from `byteArray`, convert them and store a newly allocated
// block holding the result in *outArray; they give the number of bytes in that block.
// On any failure (conversion library missing or throwing, negative length, no output cell)
// they give -1, set *outArray to null, allocate nothing and write the line
// "An exception occurred: " to standard error.
//
// The output block belongs to the caller:
//   - Windows: allocated with GlobalAlloc(GMEM_FIXED, ...); release it with GlobalFree.
//   - Linux:   allocated with malloc; release it with free.
// A result of 0 still comes with a block (of at least one byte) that must be released.
//
// Deserialize also writes two lines to standard output, before and after the conversion:
//   "Length of input bytes (C++): <length>" and "Length of output bytes (C++): <result>".
// Serialize writes nothing to standard output.
//
// Either export may be called from any thread; a thread the runtime does not know yet is
// attached for the duration of the call.

#include <stdint.h>

#if defined(_WIN32)
#define SERIAL_BRIDGE_CALL __stdcall
#if defined(SERIAL_BRIDGE_BUILD)
#define SERIAL_BRIDGE_API __declspec(dllexport)
#else
#define SERIAL_BRIDGE_API __declspec(dllimport)
#endif
#else
#define SERIAL_BRIDGE_CALL
#define SERIAL_BRIDGE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

SERIAL_BRIDGE_API int32_t SERIAL_BRIDGE_CALL Serialize(const uint8_t* byteArray, int32_t length,
                                                       uint8_t** outArray);
SERIAL_BRIDGE_API int32_t SERIAL_BRIDGE_CALL Deserialize(const uint8_t* byteArray, int32_t length,
                                                         uint8_t** outArray);

#ifdef __cplusplus
}
#endif
