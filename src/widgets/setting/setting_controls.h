#pragma once

// The rows of the settings page's left column. Each shows its model's value and refreshes with
// it; changes are acted on only once the tutorial is completed.

#include <QSize>
#include <QWidget>
#include <functional>

#include "widgets/setting/setting_inputs.h"

namespace fluzz {

class SettingPageViewModel;

// An icon followed by a percentage row.
class PercentControl : public QWidget {
  Q_OBJECT
 public:
  PercentControl(QString icon, int value, std::function<void(int)> onChanged, QWidget* parent = nullptr);
  NumberSelect* select() const { return _select; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _icon;
  NumberSelect* _select;
};

class VolumeControl : public PercentControl {
  Q_OBJECT
 public:
  explicit VolumeControl(SettingPageViewModel& model, QWidget* parent = nullptr);
  void refresh();

 private:
  SettingPageViewModel& _model;
};

class SoundEffectControl : public PercentControl {
  Q_OBJECT
 public:
  explicit SoundEffectControl(SettingPageViewModel& model, QWidget* parent = nullptr);
  void refresh();

 private:
  SettingPageViewModel& _model;
};

class LangSelect : public QWidget {
  Q_OBJECT
 public:
  explicit LangSelect(SettingPageViewModel& model, QWidget* parent = nullptr);
  void refresh();
  CustomRadio* leftArrow() const { return _left; }
  CustomRadio* rightArrow() const { return _right; }
  QString text() const { return _box->text(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  SettingPageViewModel& _model;
  CustomRadio* _left;
  ValueBox* _box;
  CustomRadio* _right;
  Subscription _langSubscription;
};

// One monitor: the left one shows whether the window is on the first monitor, the right one
// whether it is on the second. Grey and inert while there is one monitor. Choosing the other
// monitor asks for confirmation first; `confirm` shows that question and runs its argument
// on "yes".
class ScreenControl : public CheckboxList {
  Q_OBJECT
 public:
  using Confirm = std::function<void(std::function<void()> onYes)>;
  ScreenControl(SettingPageViewModel& model, bool left, Confirm confirm, QWidget* parent = nullptr);
  void refresh();
  bool isLeft() const { return _left; }

 private:
  void onChanged(bool selected);

  SettingPageViewModel& _model;
  bool _left;
  Confirm _confirm;
};

class WindowLevelControl : public CheckboxListLocalText {
  Q_OBJECT
 public:
  explicit WindowLevelControl(SettingPageViewModel& model, QWidget* parent = nullptr);
  void refresh();

 private:
  SettingPageViewModel& _model;
};

class AutoOpenControl : public CheckboxListLocalText {
  Q_OBJECT
 public:
  explicit AutoOpenControl(SettingPageViewModel& model, QWidget* parent = nullptr);
  void refresh();

 private:
  SettingPageViewModel& _model;
};

}  // namespace fluzz
