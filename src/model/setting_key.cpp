/*
 * Gives each settings value its preference name, its type and its default. The functions must
 * agree: settingKeyDefault has to return an int for exactly the keys that settingKeyIsInt accepts.
 */
#include "model/setting_key.h"

namespace fluzz {

QString settingKeyName(SettingKey key) {
  switch (key) {
    case SettingKey::volume:
      return QStringLiteral("volume");
    case SettingKey::soundEffect:
      return QStringLiteral("soundEffect");
    case SettingKey::langIndex:
      return QStringLiteral("langIndex");
    case SettingKey::screenIndex:
      return QStringLiteral("screenIndex");
    case SettingKey::windowLevelToNormal:
      return QStringLiteral("windowLevelToNormal");
    case SettingKey::windowBehaviorToJoinAll:
      return QStringLiteral("windowBehaviorToJoinAll");
    case SettingKey::autoOpenApp:
      return QStringLiteral("autoOpenApp");
  }
  return {};
}

bool settingKeyIsInt(SettingKey key) {
  // Depends on the enumeration order: 0 to 3 are integers, 4 to 6 booleans. An integer key added
  // after screenIndex would be taken for a boolean.
  return static_cast<int>(key) <= static_cast<int>(SettingKey::screenIndex);
}

SettingValue settingKeyDefault(SettingKey key) {
  switch (key) {
    case SettingKey::volume:
    case SettingKey::soundEffect:
      return 100;
    case SettingKey::langIndex:
    case SettingKey::screenIndex:
      return 0;
    case SettingKey::windowLevelToNormal:
    case SettingKey::windowBehaviorToJoinAll:
      // The literal's type picks the variant alternative, so returning 1 here would store an int.
      return true;
    case SettingKey::autoOpenApp:
      return false;
  }
  return 0;
}

}  // namespace fluzz
