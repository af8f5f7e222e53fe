/* The C ABI between the host and its plug-in libraries.
 *
 * A plug-in exports one entry point, `<Name>PluginCApiRegisterWithRegistrar(FluzzPluginRegistrarRef)`.
 * Through the registrar's function table it installs handlers for its channels, sends messages to
 * the application and replies to the messages it receives. All calls happen on the host's UI
 * thread. Byte buffers passed in are only valid during the call. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define FLUZZ_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FLUZZ_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

typedef struct FluzzPluginRegistrar* FluzzPluginRegistrarRef;
/* One incoming message awaiting its reply; opaque, never dereferenced. Each handle must be
 * answered exactly once with sendReply. A handle answered before, or whose host has shut down
 * (dropping the messages still unanswered), is ignored by sendReply. */
typedef struct FluzzReplyHandle FluzzReplyHandle;

typedef void (*FluzzMessageCallback)(const char* channel, const uint8_t* message, size_t size,
                                     FluzzReplyHandle* reply, void* userData);
typedef void (*FluzzReplyCallback)(const uint8_t* reply, size_t size, void* userData);
typedef void (*FluzzDestroyCallback)(void* userData);

enum { FLUZZ_REGISTRAR_API_VERSION = 1 };

typedef struct FluzzRegistrarApi {
  uint32_t version;
  /* Installs (or, with a null callback, removes) the handler for a channel; the last one wins. */
  void (*setMessageHandler)(FluzzPluginRegistrarRef registrar, const char* channel,
                            FluzzMessageCallback callback, void* userData);
  /* Sends a message to the application's side of a channel. The reply callback (may be null)
   * runs once with the reply bytes; an empty reply means nobody handled the message. */
  void (*send)(FluzzPluginRegistrarRef registrar, const char* channel, const uint8_t* message, size_t size,
               FluzzReplyCallback reply, void* userData);
  void (*sendReply)(FluzzReplyHandle* handle, const uint8_t* reply, size_t size);
  /* Runs when the host shuts the plug-ins down, so a plug-in can free what it allocated. */
  void (*addDestroyCallback)(FluzzPluginRegistrarRef registrar, FluzzDestroyCallback callback,
                             void* userData);
} FluzzRegistrarApi;

struct FluzzPluginRegistrar {
  const FluzzRegistrarApi* api;
};

typedef void (*FluzzRegisterWithRegistrarFn)(FluzzPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
