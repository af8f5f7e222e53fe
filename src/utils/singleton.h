#pragma once

#include <any>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace fluzz {

// The process-wide table from a type to its one instance. The factory for a type runs once,
// at the first request; entries are never removed (tests may `resetForTests()` between cases).
class Singleton {
 public:
  template <typename T>
  static T& getInstance(const std::function<std::shared_ptr<T>()>& factory) {
    auto& table = entries();
    auto it = table.find(std::type_index(typeid(T)));
    if (it == table.end()) {
      std::shared_ptr<T> made = factory();
      it = table.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(made)).first;
    }
    return *static_cast<T*>(it->second.get());
  }

  template <typename T>
  static T& getInstance() {
    return getInstance<T>([] { return std::make_shared<T>(); });
  }

  template <typename T>
  static bool contains() {
    return entries().count(std::type_index(typeid(T))) != 0;
  }

  // Forgets every instance, then runs the hooks (the service registry binds itself again).
  static void resetForTests();
  static void onResetForTests(std::function<void()> hook);

 private:
  static std::unordered_map<std::type_index, std::shared_ptr<void>>& entries();
};

}  // namespace fluzz
