/*
 * Keeps one observable value per setting and mirrors changes into the preferences. `initialize`
 * fills the values from storage; `setValue` updates the notifier first, then queues the write and
 * hands the queue over through `save`.
 */
#include "service/setting_page_data_service.h"

#include "service/shared_preferences_service.h"
#include "utils/singleton.h"

namespace fluzz {

template <typename T>
QCoro::Task<T> settingKeyGetValue(SettingKey key, SharedPreferencesService& preferences) {
  const SettingValue fallback = settingKeyDefault(key);
  if constexpr (std::is_same_v<T, bool>) {
    const auto stored = co_await preferences.getBool(settingKeyName(key));
    co_return stored ? *stored : std::get<bool>(fallback);
  } else {
    const auto stored = co_await preferences.getInt(settingKeyName(key));
    // The stored integer is narrowed to int, the type that SettingValue holds.
    co_return stored ? static_cast<int>(*stored) : std::get<int>(fallback);
  }
}

// The template's body is in this source file, so other files can link only against the two types
// instantiated here.
template QCoro::Task<int> settingKeyGetValue<int>(SettingKey, SharedPreferencesService&);
template QCoro::Task<bool> settingKeyGetValue<bool>(SettingKey, SharedPreferencesService&);

// Creates the notifier on first request, so a value read before `initialize` is the key's default.
// Later calls return the same object, which keeps listeners attached.
ValueNotifier<SettingValue>& SettingPageDataService::value(SettingKey key) {
  auto& slot = _values[key];
  if (!slot) slot = std::make_unique<ValueNotifier<SettingValue>>(settingKeyDefault(key));
  return *slot;
}

QCoro::Task<> SettingPageDataService::initialize() {
  auto& prefs = Singleton::getInstance<SharedPreferencesService>();
  for (SettingKey key : kAllSettingKeys) {
    auto& notifier = value(key);
    if (settingKeyIsInt(key)) {
      notifier.setValue(co_await settingKeyGetValue<int>(key, prefs));
    } else {
      notifier.setValue(co_await settingKeyGetValue<bool>(key, prefs));
    }
  }
}

QCoro::Task<> SettingPageDataService::setValue(SettingKey key, SettingValue newValue) {
  auto& notifier = value(key);
  if (notifier.value() == newValue) co_return;
  notifier.setValue(newValue);
  _pending.emplace_back(settingKeyName(key), newValue);
  save();
}

void SettingPageDataService::save() {
  if (_saving || _pending.empty()) return;
  _saving = true;
  try {
    auto& prefs = Singleton::getInstance<SharedPreferencesService>();
    for (const auto& [name, v] : _pending) {
      if (const int* i = std::get_if<int>(&v)) {
        prefs.setValue(name, *i);
      } else if (const bool* b = std::get_if<bool>(&v)) {
        prefs.setValue(name, *b);
      }
    }
    // Emptied only after the whole queue was handed over. If a write throws, all entries stay and
    // the next `save` repeats them in order.
    _pending.clear();
  } catch (...) {
    // Left set, the flag would make every later `save` return at once.
    _saving = false;
    throw;
  }
  _saving = false;
}

}  // namespace fluzz
