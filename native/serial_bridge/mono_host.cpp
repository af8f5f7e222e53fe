// Hosts PackHelper in Mono through its embedding interface.

#include <cstring>
#include <mutex>

#include "managed_host.h"
#include "mono_api.h"

namespace serial_bridge {
namespace {

// The runtime is started once per process and never shut down: Mono cannot be started a
// second time in the same process. A host that already runs Mono lends us its root domain.
MonoDomain* runtimeDomain(const MonoApi& mono) {
  static MonoDomain* const domain = [&] {
    if (MonoDomain* existing = mono.mono_get_root_domain()) return existing;
    mono.mono_config_parse(nullptr);
    return mono.mono_jit_init_version("serial_bridge", "v4.0.30319");
  }();
  return domain;
}

struct HelperMethods {
  MonoMethod* serialize = nullptr;
  MonoMethod* deserialize = nullptr;
};

// Resolved once the library has been found; while it is missing every call looks again, so a
// library put in place later is picked up.
std::optional<HelperMethods> helperMethods(const MonoApi& mono, MonoDomain* domain,
                                           const std::filesystem::path& helperPath) {
  static std::mutex mutex;
  static std::optional<HelperMethods> cached;
  std::lock_guard lock(mutex);
  if (cached) return cached;

  MonoAssembly* assembly = mono.mono_domain_assembly_open(domain, helperPath.string().c_str());
  if (assembly == nullptr) return std::nullopt;
  MonoClass* helper = mono.mono_class_from_name(mono.mono_assembly_get_image(assembly), "PackHelper",
                                                "BinaryFormatterHelper");
  if (helper == nullptr) return std::nullopt;
  HelperMethods methods{mono.mono_class_get_method_from_name(helper, "Serialize", 1),
                        mono.mono_class_get_method_from_name(helper, "Deserialize", 1)};
  if (methods.serialize == nullptr || methods.deserialize == nullptr) return std::nullopt;
  cached = methods;
  return cached;
}

// Attaches a thread the runtime has not seen for the length of one call.
class ThreadAttachment {
 public:
  ThreadAttachment(const MonoApi& mono, MonoDomain* domain) : _mono(mono) {
    if (mono.mono_domain_get() == nullptr) _attached = mono.mono_thread_attach(domain);
  }
  ~ThreadAttachment() {
    if (_attached != nullptr) _mono.mono_thread_detach(_attached);
  }
  ThreadAttachment(const ThreadAttachment&) = delete;
  ThreadAttachment& operator=(const ThreadAttachment&) = delete;

 private:
  const MonoApi& _mono;
  MonoThread* _attached = nullptr;
};

std::uint8_t* elements(const MonoApi& mono, MonoArray* array) {
  return reinterpret_cast<std::uint8_t*>(mono.mono_array_addr_with_size(array, 1, 0));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> callPackHelper(PackOperation operation,
                                                        std::span<const std::uint8_t> input,
                                                        const std::filesystem::path& helperPath) {
  // Checked before the runtime starts, so a missing library costs no runtime start-up.
  std::error_code error;
  if (!std::filesystem::is_regular_file(helperPath, error)) return std::nullopt;
  const MonoApi* api = monoApi(helperPath.parent_path());
  if (api == nullptr) return std::nullopt;
  const MonoApi& mono = *api;
  MonoDomain* domain = runtimeDomain(mono);
  if (domain == nullptr) return std::nullopt;
  ThreadAttachment attachment(mono, domain);

  std::optional<HelperMethods> methods = helperMethods(mono, domain, helperPath);
  if (!methods) return std::nullopt;
  MonoMethod* method = operation == PackOperation::Serialize ? methods->serialize : methods->deserialize;

  // Managed references below live only in this frame; the collector scans native stacks of
  // attached threads conservatively, which keeps them alive until the copy is made.
  MonoClass* byteClass = mono.mono_get_byte_class();
  MonoArray* managedInput = mono.mono_array_new(domain, byteClass, input.size());
  if (managedInput == nullptr) return std::nullopt;
  if (!input.empty()) std::memcpy(elements(mono, managedInput), input.data(), input.size());

  void* args[] = {managedInput};
  MonoObject* exception = nullptr;
  MonoObject* result = mono.mono_runtime_invoke(method, nullptr, args, &exception);
  if (exception != nullptr || result == nullptr) return std::nullopt;
  if (mono.mono_object_get_class(result) != mono.mono_array_class_get(byteClass, 1)) return std::nullopt;

  auto* managedOutput = reinterpret_cast<MonoArray*>(result);
  std::vector<std::uint8_t> output(mono.mono_array_length(managedOutput));
  if (!output.empty()) std::memcpy(output.data(), elements(mono, managedOutput), output.size());
  return output;
}

}  // namespace serial_bridge
