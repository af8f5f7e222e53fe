#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace fluzz {

// A call on a platform channel that the other side answered with an error.
class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, std::optional<std::string> message)
      : std::runtime_error("PlatformException(" + code + ", " + message.value_or("null") + ")"),
        _code(std::move(code)),
        _message(std::move(message)) {}

  const std::string& code() const { return _code; }
  const std::optional<std::string>& message() const { return _message; }

 private:
  std::string _code;
  std::optional<std::string> _message;
};

// A call that nobody on the other side handles: the plug-in is missing, has no handler (it
// found no window), or does not know the method.
class MissingPluginException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fluzz
