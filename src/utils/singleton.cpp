/*
 * Keeps the instance table and the reset hooks in function-local statics, so each exists by its
 * first use, even during static initialisation.
 */
#include "utils/singleton.h"

#include <functional>
#include <vector>

namespace fluzz {

std::unordered_map<std::type_index, std::shared_ptr<void>>& Singleton::entries() {
  static std::unordered_map<std::type_index, std::shared_ptr<void>> table;
  return table;
}

namespace {
std::vector<std::function<void()>>& resetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
}  // namespace

void Singleton::resetForTests() {
  entries().clear();
  // Hooks run in the order they were added and stay registered for later resets.
  for (const auto& hook : resetHooks()) hook();
}

void Singleton::onResetForTests(std::function<void()> hook) {
  resetHooks().push_back(std::move(hook));
}

}  // namespace fluzz
