#pragma once

#include <QString>
#include <array>
#include <variant>

namespace fluzz {

// The values behind the settings page; the numeric value is the enumeration's index. Keys up
// to screenIndex hold integers, the others booleans.
enum class SettingKey {
  volume = 0,       // music volume, percent
  soundEffect = 1,  // effect volume, percent
  langIndex = 2,
  screenIndex = 3,          // the screen that hosts the pets
  windowLevelToNormal = 4,  // true keeps the window above other windows
  windowBehaviorToJoinAll = 5,
  autoOpenApp = 6,  // start the program at login
};

inline constexpr std::array<SettingKey, 7> kAllSettingKeys = {
    SettingKey::volume,      SettingKey::soundEffect,         SettingKey::langIndex,
    SettingKey::screenIndex, SettingKey::windowLevelToNormal, SettingKey::windowBehaviorToJoinAll,
    SettingKey::autoOpenApp};

using SettingValue = std::variant<int, bool>;

// The preference key of a settings value: the value's name ("volume", "soundEffect", ...).
QString settingKeyName(SettingKey key);
bool settingKeyIsInt(SettingKey key);
SettingValue settingKeyDefault(SettingKey key);

}  // namespace fluzz
