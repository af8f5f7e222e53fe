/*
 * Holds the one shared platform implementation, creating the method-channel version on first use
 * if none was set.
 */
#include "pane_control/pane_control_platform.h"

#include <stdexcept>

#include "pane_control/method_channel_pane_control.h"

namespace fluzz {
namespace {

std::shared_ptr<PaneControlPlatform>& current() {
  static std::shared_ptr<PaneControlPlatform> instance;
  return instance;
}

}  // namespace

// The token counts by its address, not its content, so there must be just one.
const PaneControlPlatform::Token& PaneControlPlatform::verificationToken() {
  static const Token token;
  return token;
}

PaneControlPlatform& PaneControlPlatform::instance() {
  auto& instance = current();
  if (!instance) instance = std::make_shared<MethodChannelPaneControl>();
  return *instance;
}

void PaneControlPlatform::setInstance(std::shared_ptr<PaneControlPlatform> instance) {
  if (!instance) throw std::invalid_argument("PaneControlPlatform::setInstance: null instance");
  if (instance->_token != &verificationToken()) {
    throw std::invalid_argument("PaneControlPlatform::setInstance: the instance was made without the token");
  }
  // Drops this holder's share of the previous instance; references to it end with its last owner.
  current() = std::move(instance);
}

}  // namespace fluzz
