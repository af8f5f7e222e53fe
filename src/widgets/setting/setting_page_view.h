#pragma once

// The settings tab's page: on the page picture, a 700-wide row of two columns. The left one
// holds the volumes, the language, the monitors, staying on top and starting with the desktop;
// the right one the achievements link, the instructions, the web site, the credits and quit.

#include <QSize>
#include <QWidget>
#include <functional>

#include "utils/change_notifier.h"
#include "widgets/setting/setting_controls.h"
#include "widgets/share/picture_button.h"

namespace fluzz {

class AppSettings;
class DialogRoute;
class Navigator;
class SettingPageViewModel;

// The maker's web site, a setting of the build.
#ifndef FLUZZ_WEB_SITE_URL
#define FLUZZ_WEB_SITE_URL "https://www.fluzz.example/"
#endif

// The modal veil behind the instructions and the credits.
inline const QColor kSettingVeilColor(0x12, 0x12, 0x12, 204);

// The common 600 × 410 question with "yes" (closes, then runs `onYes`) and "no" (closes).
DialogRoute* showYesNoDialog(Navigator& navigator, const QString& message, std::function<void()> onYes);
// The instructions in a dialog sized from the window: 76 % of its width, 84 % of its height
// (94 % below 1080). At tutorial step 15 it also shows the tutorial's hand and card.
DialogRoute* showInstructionsDialog(Navigator& navigator, SettingPageViewModel& model, QSize window);
DialogRoute* showCreditsDialog(Navigator& navigator);
// The instructions dialog's box for a window.
QSize instructionsDialogSize(QSize window);

class LeftSide : public QWidget {
  Q_OBJECT
 public:
  LeftSide(SettingPageViewModel& model, ScreenControl::Confirm confirmScreen, QWidget* parent = nullptr);
  void refresh();

  VolumeControl* volume() const { return _volume; }
  SoundEffectControl* soundEffect() const { return _soundEffect; }
  LangSelect* lang() const { return _lang; }
  ScreenControl* leftScreen() const { return _leftScreen; }
  ScreenControl* rightScreen() const { return _rightScreen; }
  WindowLevelControl* windowLevel() const { return _windowLevel; }
  AutoOpenControl* autoOpen() const { return _autoOpen; }

 private:
  SettingPageViewModel& _model;
  VolumeControl* _volume;
  SoundEffectControl* _soundEffect;
  LangSelect* _lang;
  Label* _screenTitle;
  ScreenControl* _leftScreen;
  ScreenControl* _rightScreen;
  WindowLevelControl* _windowLevel;
  AutoOpenControl* _autoOpen;
};

// The achievements button: opens the achievements page with the player's token once the
// tutorial is completed.
class Achievement : public PictureButton {
  Q_OBJECT
 public:
  static constexpr QSize kSize{300, 100};
  explicit Achievement(AppSettings& appSettings, QWidget* parent = nullptr);
};

struct RightSideActions {
  std::function<void()> instructions;
  std::function<void()> webSite;
  std::function<void()> credits;
  std::function<void()> quit;
};

class RightSide : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kButtonSize = 140;
  RightSide(AppSettings& appSettings, RightSideActions actions, QWidget* parent = nullptr);

  Achievement* achievement() const { return _achievement; }
  PictureButton* instructions() const { return _instructions; }
  PictureButton* webSite() const { return _webSite; }
  PictureButton* credits() const { return _credits; }
  PictureButton* quit() const { return _quit; }

 private:
  Achievement* _achievement;
  PictureButton* _instructions;
  PictureButton* _webSite;
  PictureButton* _credits;
  PictureButton* _quit;
};

class SettingPageView : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kSize{820, 520};
  static constexpr int kRowWidth = 700;
  static constexpr int kRowTop = 40;

  // `exitProcess` ends the program (the application's exit when empty).
  explicit SettingPageView(SettingPageViewModel& model, std::function<void(int)> exitProcess = {},
                           QWidget* parent = nullptr);

  SettingPageViewModel& model() const { return _model; }
  LeftSide* leftSide() const { return _leftSide; }
  RightSide* rightSide() const { return _rightSide; }

  void onTapInstructions();
  void onTapWebSite();
  void onTapCredits();
  void onTapQuit();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void refresh();
  Navigator* navigator();

  SettingPageViewModel& _model;
  std::function<void(int)> _exitProcess;
  LeftSide* _leftSide;
  RightSide* _rightSide;
  Subscription _modelSubscription;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
