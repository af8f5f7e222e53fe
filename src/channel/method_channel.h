#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "channel/binary_messenger.h"
#include "channel/standard_codec.h"

namespace fluzz::channel {

// The eventual reply of an invoked method. `co_await` it inside any coroutine (it is a plain
// C++ awaitable, so QCoro tasks accept it) or attach a callback with `then`. A reply that
// arrives before anyone waits is kept.
class PendingResult {
 public:
  struct State {
    std::optional<MethodResult> result;
    std::coroutine_handle<> waiter;
    std::function<void(MethodResult)> callback;
    void complete(MethodResult r);
  };

  explicit PendingResult(std::shared_ptr<State> state) : _state(std::move(state)) {}

  bool await_ready() const noexcept { return _state->result.has_value(); }
  void await_suspend(std::coroutine_handle<> h) noexcept { _state->waiter = h; }
  MethodResult await_resume() { return std::move(*_state->result); }

  void then(std::function<void(MethodResult)> callback);
  bool isDone() const { return _state->result.has_value(); }

 private:
  std::shared_ptr<State> _state;
};

// A named channel speaking method calls in the standard method codec.
class MethodChannel {
 public:
  using Result = std::function<void(MethodResult)>;
  using Handler = std::function<void(const MethodCall& call, Result result)>;

  MethodChannel(BinaryMessenger& messenger, std::string name)
      : _messenger(messenger), _name(std::move(name)) {}

  const std::string& name() const { return _name; }

  PendingResult invokeMethod(const std::string& method, const EncodableValue& arguments = {});

  // Installs the handler for calls from the other side; a later call replaces it (the last
  // handler wins) and an empty handler removes it. Calls the handler does not know should be
  // answered with MethodResult::notImplemented(). Bytes that are not a method call are answered
  // with the error "malformed_call" and never reach the handler.
  void setMethodCallHandler(Handler handler);

 private:
  BinaryMessenger& _messenger;
  std::string _name;
};

}  // namespace fluzz::channel
