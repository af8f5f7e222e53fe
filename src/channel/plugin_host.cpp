/*
 * Gives plug-ins a C function table over the host's BinaryMessenger and manages their libraries. A
 * plug-in's entry point receives the registrar, through which the table's functions reach the
 * messenger. Each incoming message is parked under a numeric handle until a reply arrives with
 * that number. The map of parked replies and its counter are shared by every host in the process
 * and have no lock. On shutdown the destroy callbacks run first, then parked replies are dropped,
 * then the libraries are unloaded.
 */
#include "channel/plugin_host.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fluzz::channel {
namespace {

struct HostRegistrar {
  FluzzPluginRegistrar base;  // first member: the C side sees only this
  PluginHost::Log* log;
  BinaryMessenger* messenger;
  std::vector<std::pair<FluzzDestroyCallback, void*>> destroyCallbacks;
};

// The messages handed to plug-ins and not answered yet. A reply handle is a number that is
// never handed out twice, not an address: sendReply has to recognise a handle answered before,
// or dropped with its host, without reading memory that may be freed, and a stale handle must
// not match a newer message that took its place. Used on the UI thread only.
struct PendingReply {
  HostRegistrar* host;
  BinaryMessenger::Reply respond;
};
std::map<uintptr_t, PendingReply>& pendingReplies() {
  static std::map<uintptr_t, PendingReply> pending;
  return pending;
}
uintptr_t lastReplyId = 0;

// The map spans all hosts, so only the entries of this one are removed.
void dropPendingReplies(const HostRegistrar* host) {
  std::erase_if(pendingReplies(), [host](const auto& entry) { return entry.second.host == host; });
}

HostRegistrar* self(FluzzPluginRegistrarRef r) {
  return reinterpret_cast<HostRegistrar*>(r);
}

void apiSetMessageHandler(FluzzPluginRegistrarRef r, const char* channel, FluzzMessageCallback callback,
                          void* userData) {
  HostRegistrar* host = self(r);
  if (!callback) {
    host->messenger->setMessageHandler(channel, {});
    return;
  }
  // Copied because the caller's string need only live for this call, while the handler uses the
  // name for every later message.
  std::string name = channel;
  host->messenger->setMessageHandler(name, [host, name, callback, userData](const Bytes& message,
                                                                            BinaryMessenger::Reply respond) {
    // Incremented before use, so the first handle is 1 and a plug-in does not see a null handle
    // for it.
    const uintptr_t id = ++lastReplyId;
    // Parked before the callback runs, so a plug-in may answer from inside it.
    pendingReplies().emplace(id, PendingReply{host, std::move(respond)});
    callback(name.c_str(), message.data(), message.size(), reinterpret_cast<FluzzReplyHandle*>(id), userData);
  });
}

void apiSend(FluzzPluginRegistrarRef r, const char* channel, const uint8_t* message, size_t size,
             FluzzReplyCallback reply, void* userData) {
  Bytes bytes(message, message + size);
  self(r)->messenger->send(channel, bytes, [reply, userData](const Bytes& answer) {
    if (reply) reply(answer.data(), answer.size(), userData);
  });
}

void apiSendReply(FluzzReplyHandle* handle, const uint8_t* reply, size_t size) {
  auto it = pendingReplies().find(reinterpret_cast<uintptr_t>(handle));
  if (it == pendingReplies().end()) return;  // answered before, dropped with its host, or not ours
  // The entry is removed before responding, so a nested sendReply with the same handle finds
  // nothing and the reply goes out once.
  auto respond = std::move(it->second.respond);
  pendingReplies().erase(it);
  respond(Bytes(reply, reply + size));
}

void apiAddDestroyCallback(FluzzPluginRegistrarRef r, FluzzDestroyCallback callback, void* userData) {
  if (callback) self(r)->destroyCallbacks.emplace_back(callback, userData);
}

const FluzzRegistrarApi kApi = {FLUZZ_REGISTRAR_API_VERSION, apiSetMessageHandler, apiSend, apiSendReply,
                                apiAddDestroyCallback};

}  // namespace

struct PluginHost::Impl {
  Log log;
  HostRegistrar registrar{};
  std::vector<void*> libraries;
};

PluginHost::PluginHost(BinaryMessenger& messenger, Log log) : _impl(std::make_unique<Impl>()) {
  // An empty Log would throw when called, so a function that does nothing takes its place and
  // later code logs without checking.
  _impl->log = log ? std::move(log) : Log([](const std::string&) {});
  _impl->registrar.base.api = &kApi;
  // These pointers lead into the heap-allocated Impl, so they hold as long as the host does.
  _impl->registrar.log = &_impl->log;
  _impl->registrar.messenger = &messenger;
}

PluginHost::~PluginHost() {
  auto& reg = _impl->registrar;
  // Last registered runs first. The callbacks are code inside the libraries, so they have to
  // finish before the unloading below; they may also still answer parked messages.
  for (auto it = reg.destroyCallbacks.rbegin(); it != reg.destroyCallbacks.rend(); ++it)
    it->first(it->second);
  dropPendingReplies(&reg);
  for (void* lib : _impl->libraries) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(lib));
#else
    dlclose(lib);
#endif
  }
}

FluzzPluginRegistrarRef PluginHost::registrar() {
  return &_impl->registrar.base;
}

bool PluginHost::loadPlugin(const std::string& folder, const std::string& fileName,
                            const std::string& entryPoint) {
  std::string path = (std::filesystem::path(folder) / fileName).string();
#if defined(_WIN32)
  HMODULE lib = LoadLibraryA(path.c_str());
  if (!lib) {
    _impl->log("plug-in " + fileName + " not loaded: error " + std::to_string(GetLastError()));
    return false;
  }
  auto fn = reinterpret_cast<FluzzRegisterWithRegistrarFn>(GetProcAddress(lib, entryPoint.c_str()));
#else
  // RTLD_NOW resolves undefined symbols here, so a plug-in with a missing dependency fails at load
  // and not at some later call. RTLD_LOCAL keeps its symbols from being used to resolve those of
  // libraries loaded later.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* err = dlerror();
    _impl->log("plug-in " + fileName + " not loaded: " + (err ? err : "unknown error"));
    return false;
  }
  auto fn = reinterpret_cast<FluzzRegisterWithRegistrarFn>(dlsym(lib, entryPoint.c_str()));
#endif
  if (!fn) {
    _impl->log("plug-in " + fileName + " has no entry point " + entryPoint);
#if defined(_WIN32)
    FreeLibrary(lib);
#else
    dlclose(lib);
#endif
    return false;
  }
  // Recorded only once the entry point is found; the failure path above has already released its
  // library, and a second release in the destructor would be wrong.
  _impl->libraries.push_back(lib);
  fn(registrar());
  return true;
}

void PluginHost::registerStatic(FluzzRegisterWithRegistrarFn fn) {
  fn(registrar());
}

std::string executableFolder() {
#if defined(_WIN32)
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  return std::filesystem::path(std::string(buf, n)).parent_path().string();
#else
  // With an error code the lookup does not throw on failure; the current directory is the
  // fallback.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
#endif
}

}  // namespace fluzz::channel
