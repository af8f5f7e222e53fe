#include "utils/singleton.h"

namespace fluzz {

std::unordered_map<std::type_index, std::shared_ptr<void>>& Singleton::entries() {
  static std::unordered_map<std::type_index, std::shared_ptr<void>> table;
  return table;
}

}  // namespace fluzz
