/*
 * Holds a non-owning pointer to the current root objects, null until set.
 */
#include "notifier/root_objects.h"

namespace fluzz {
namespace {
RootObjects* g_current = nullptr;
}

RootObjects* RootObjects::current() {
  return g_current;
}
void RootObjects::setCurrent(RootObjects* objects) {
  g_current = objects;
}

}  // namespace fluzz
