#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "model/setting_key.h"
#include "utils/change_notifier.h"

namespace fluzz {

class SharedPreferencesService;

// The stored value of `key` (the preference named like the key), or the key's default when
// none is stored. T is int for the integer keys and bool for the others.
template <typename T>
QCoro::Task<T> settingKeyGetValue(SettingKey key, SharedPreferencesService& preferences);

// The values behind the settings page, one observable value per SettingKey, persisted in the
// preferences under the key's name. Obtained from the type registry.
class SettingPageDataService {
 public:
  SettingPageDataService() = default;
  SettingPageDataService(const SettingPageDataService&) = delete;
  SettingPageDataService& operator=(const SettingPageDataService&) = delete;

  // Loads all seven values in key order; a changed value tells its listeners.
  QCoro::Task<> initialize();

  ValueNotifier<SettingValue>& value(SettingKey key);
  ValueNotifier<SettingValue>& volume() { return value(SettingKey::volume); }
  ValueNotifier<SettingValue>& soundEffect() { return value(SettingKey::soundEffect); }
  ValueNotifier<SettingValue>& screenIndex() { return value(SettingKey::screenIndex); }
  ValueNotifier<SettingValue>& windowLevelToNormal() { return value(SettingKey::windowLevelToNormal); }
  ValueNotifier<SettingValue>& windowBehaviorToJoinAll() {
    return value(SettingKey::windowBehaviorToJoinAll);
  }
  ValueNotifier<SettingValue>& autoOpenApp() { return value(SettingKey::autoOpenApp); }

  int intValue(SettingKey key) { return std::get<int>(value(key).value()); }
  bool boolValue(SettingKey key) { return std::get<bool>(value(key).value()); }

  // Does nothing when the value is already held; otherwise sets it (listeners are told) and
  // queues its preference write.
  QCoro::Task<> setValue(SettingKey key, SettingValue value);
  QCoro::Task<> setVolume(int v) { return setValue(SettingKey::volume, v); }
  QCoro::Task<> setSoundEffect(int v) { return setValue(SettingKey::soundEffect, v); }
  QCoro::Task<> setScreenIndex(int v) { return setValue(SettingKey::screenIndex, v); }
  QCoro::Task<> setWindowLevelToNormal(bool v) { return setValue(SettingKey::windowLevelToNormal, v); }
  QCoro::Task<> setAutoOpenApp(bool v) { return setValue(SettingKey::autoOpenApp, v); }

 private:
  void save();

  std::map<SettingKey, std::unique_ptr<ValueNotifier<SettingValue>>> _values;
  std::vector<std::pair<QString, SettingValue>> _pending;  // in the order they were recorded
  bool _saving = false;
};

}  // namespace fluzz
