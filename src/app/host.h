#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <memory>
#include <optional>

#include "channel/binary_messenger.h"
#include "channel/plugin_host.h"
#include "notifier/root_objects.h"
#include "utils/change_notifier.h"

namespace fluzz {

class App;
class HostWindow;

// Everything the running program owns: the window, the channel switchboard and plug-ins, the
// root's shared objects and the root view. `start()` runs the start-up sequence.
class Host : public QObject {
  Q_OBJECT
 public:
  Host();
  ~Host() override;

  // Window, plug-ins, then the start-up steps in their fixed order; resolves when the root runs.
  QCoro::Task<> start();

  HostWindow& window() { return *_window; }
  channel::MessengerHub& messenger();
  App* app() const { return _app; }

 private:
  void loadPlugins();

  std::unique_ptr<HostWindow> _window;
  std::unique_ptr<channel::PluginHost> _plugins;
  std::unique_ptr<RootObjects> _objects;
  App* _app = nullptr;
  // Arms the end-of-frame timer (a child of the window) when work is queued; goes first.
  Subscription _frameWork;
};

}  // namespace fluzz
