#pragma once

// The part of Mono's embedding interface the bridge uses, as a table of entry points. The
// Linux build links the runtime and fills the table with the functions' own addresses; the
// Windows build loads the runtime library at the first call, so a machine without Mono gets
// a failed conversion rather than a bridge that cannot be loaded at all.

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <filesystem>

namespace serial_bridge {

#define SERIAL_BRIDGE_MONO_FUNCTIONS(X) \
  X(mono_get_root_domain)               \
  X(mono_config_parse)                  \
  X(mono_set_dirs)                      \
  X(mono_jit_init_version)              \
  X(mono_domain_get)                    \
  X(mono_domain_assembly_open)          \
  X(mono_assembly_get_image)            \
  X(mono_class_from_name)               \
  X(mono_class_get_method_from_name)    \
  X(mono_thread_attach)                 \
  X(mono_thread_detach)                 \
  X(mono_get_byte_class)                \
  X(mono_array_class_get)               \
  X(mono_array_new)                     \
  X(mono_array_addr_with_size)          \
  X(mono_array_length)                  \
  X(mono_runtime_invoke)                \
  X(mono_object_get_class)

struct MonoApi {
#define SERIAL_BRIDGE_MONO_FIELD(name) decltype(&::name) name = nullptr;
  SERIAL_BRIDGE_MONO_FUNCTIONS(SERIAL_BRIDGE_MONO_FIELD)
#undef SERIAL_BRIDGE_MONO_FIELD
};

// The runtime's entry points, or null when the runtime cannot be loaded. `bridgeDir` is
// where a runtime shipped with the bridge would be. Resolved once; thread-safe.
const MonoApi* monoApi(const std::filesystem::path& bridgeDir);

}  // namespace serial_bridge
