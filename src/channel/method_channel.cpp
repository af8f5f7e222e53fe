/*
 * Carries method calls over a named binary channel in both directions. An outgoing call is encoded
 * and sent, and its decoded reply lands in a state shared by the messenger's callback and the
 * PendingResult the caller holds. Incoming bytes are decoded and passed to the handler, whose
 * result is encoded as the reply. Codec errors become error results or error replies.
 */
#include "channel/method_channel.h"

namespace fluzz::channel {

void PendingResult::State::complete(MethodResult r) {
  if (result) return;  // a second reply to the same call is ignored
  result = std::move(r);
  if (callback) {
    // Moved to a local first, so the state no longer holds the callback while it runs. A callback
    // takes precedence over a waiting coroutine.
    auto cb = std::move(callback);
    cb(std::move(*result));
  } else if (waiter) {
    auto h = waiter;
    // The result stays in the state on this path, because the resumed coroutine takes it out in
    // await_resume.
    waiter = {};
    h.resume();
  }
}

void PendingResult::then(std::function<void(MethodResult)> callback) {
  if (_state->result) {
    callback(std::move(*_state->result));
  } else {
    _state->callback = std::move(callback);
  }
}

PendingResult MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments) {
  auto state = std::make_shared<PendingResult::State>();
  _messenger.send(_name, StandardCodec::encodeMethodCall({method, arguments}), [state](const Bytes& reply) {
    MethodResult result;
    try {
      result = StandardCodec::decodeEnvelope(reply.data(), reply.size());
    } catch (const CodecError& e) {
      result = MethodResult::error("malformed_reply", e.what());
    }
    state->complete(std::move(result));
  });
  return PendingResult(state);
}

void MethodChannel::setMethodCallHandler(Handler handler) {
  if (!handler) {
    _messenger.setMessageHandler(_name, {});
    return;
  }
  _messenger.setMessageHandler(
      _name, [handler = std::move(handler)](const Bytes& message, BinaryMessenger::Reply respond) {
        MethodCall call;
        try {
          call = StandardCodec::decodeMethodCall(message.data(), message.size());
        } catch (const CodecError& e) {
          respond(StandardCodec::encodeErrorEnvelope("malformed_call", std::string(e.what()), {}));
          return;
        }
        // Held by pointer because copies of the result callback must share one flag.
        auto answered = std::make_shared<bool>(false);
        handler(call, [respond = std::move(respond), answered](MethodResult result) {
          if (*answered) return;
          *answered = true;
          respond(StandardCodec::encodeResult(result));
        });
      });
}

}  // namespace fluzz::channel
