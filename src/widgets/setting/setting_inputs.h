#pragma once

// The input pieces of the settings page: arrows that step a value, the value's read-only box,
// check boxes with an optional icon and label, and the page's bold labels. Each shows the value
// it is given and reports taps through its callback; the owner decides what a tap changes.

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "utils/change_notifier.h"
#include "widgets/share/image_painting.h"
#include "widgets/share/picture_button.h"

namespace fluzz {

class AppSettings;

// 20 px bold, centred.
class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(const QString& text, QWidget* parent = nullptr);
};

// A stepping arrow: yellow while it leads somewhere, grey when its value is the current one (at
// the end of the range). A tap reports the arrow's value either way.
class CustomRadio : public PictureButton {
  Q_OBJECT
 public:
  static constexpr QSize kSize{30, 39};

  CustomRadio(int value, int current, std::function<void(int)> onChanged, bool mirrored,
              QWidget* parent = nullptr);
  int value() const { return _value; }
  void setValues(int value, int current);
  bool isGrey() const;

 private:
  int _value;
  int _current;
  std::function<void(int)> _onChanged;
};

// The options of a percentage row: 0, 10, …, 100, shown as "N%".
struct NumberSelectList {
  struct Option {
    int value;
    QString text;
  };
  static const std::vector<Option>& options();
  static QString textOf(int value);
};

// The read-only box between the arrows, 180 × 32.
class ValueBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kSize{180, 32};
  explicit ValueBox(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return _text; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _text;
};

// A percentage in steps of 10 with an arrow on each side.
class NumberSelect : public QWidget {
  Q_OBJECT
 public:
  NumberSelect(int value, std::function<void(int)> onChanged, QWidget* parent = nullptr);
  void setValue(int value);
  int value() const { return _value; }
  CustomRadio* leftArrow() const { return _left; }
  CustomRadio* rightArrow() const { return _right; }
  QString text() const { return _box->text(); }

 private:
  int _value;
  CustomRadio* _left;
  ValueBox* _box;
  CustomRadio* _right;
};

// 36 × 36; a tap reports the negated value.
class CustomCheckbox : public PictureButton {
  Q_OBJECT
 public:
  static constexpr int kSize = 36;
  CustomCheckbox(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
  void setValue(bool value);
  bool value() const { return _value; }

 private:
  bool _value;
  std::function<void(bool)> _onChanged;
};

// An optional icon, a check box and, when the text is not empty, a label.
class CheckboxList : public QWidget {
  Q_OBJECT
 public:
  CheckboxList(QString icon, bool value, std::function<void(bool)> onChanged, QString label,
               QWidget* parent = nullptr);
  CustomCheckbox* checkbox() const { return _checkbox; }
  Label* label() const { return _label; }
  // Draws the icon and the check box in grey (a control that cannot act).
  void setGrey(bool grey);
  bool isGrey() const { return _grey; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _icon;
  bool _grey = false;
  CustomCheckbox* _checkbox;
  Label* _label = nullptr;
};

// A check-box row labelled by a text key, relabelled when the language changes.
class CheckboxListLocalText : public CheckboxList {
  Q_OBJECT
 public:
  CheckboxListLocalText(AppSettings& appSettings, QString icon, bool value,
                        std::function<void(bool)> onChanged, QString textKey, QWidget* parent = nullptr);

 private:
  QString _textKey;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
