#pragma once

#include <stdexcept>
#include <string>

namespace fluzz::skeleton {

// Raised for bad skeleton or atlas input (the message names the file and the element) and by
// by-name lookups whose caller requires the named thing to exist. Catchable; the runtime never
// aborts on bad input.
class SkeletonError : public std::runtime_error {
 public:
  explicit SkeletonError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fluzz::skeleton
