/*
 * Provides the arrows, boxes and checkboxes that the settings rows are made of. A tap only reports
 * the wanted value through a callback, and the picture or text changes when the owner calls
 * setValue() or setValues(), so a refused change needs no undoing. Arrows carry absolute target
 * values, not steps, so their targets have to be set again after each change.
 */
#include "widgets/setting/setting_inputs.h"

#include <QHBoxLayout>
#include <QPainter>

#include "service/app_settings.h"
#include "utils/get_lang_text.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QString kArrowGrey = QStringLiteral("assets/images/btn_arrow_gy_s.png");
const QString kArrowYellow = QStringLiteral("assets/images/btn_arrow_ye_s.png");
const QString kChecked = QStringLiteral("assets/images/btn_checkbox_02.png");
const QString kUnchecked = QStringLiteral("assets/images/btn_checkbox_01.png");
constexpr int kIconSize = 48;
constexpr int kRowSpacing = 12;
const QColor kLabelColor(0x4A, 0x3B, 0x2F);
}  // namespace

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFont(pixelFont(20, QFont::Bold));
  setAlignment(Qt::AlignCenter);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, kLabelColor);
  setPalette(palette);
}

// ---------------------------------------------------------------------------------------------

CustomRadio::CustomRadio(int value, int current, std::function<void(int)> onChanged, bool mirrored,
                         QWidget* parent)
    : PictureButton(kArrowYellow, kSize, {}, parent),
      _value(value),
      _current(current),
      _onChanged(std::move(onChanged)) {
  setMirrored(mirrored);
  // The lambda reads _value at tap time, so setValues() can retarget the arrow without a new
  // callback. A grey arrow still reports, with the value already in use.
  setOnTap([this] {
    if (_onChanged) _onChanged(_value);
  });
  setValues(value, current);
}

void CustomRadio::setValues(int value, int current) {
  _value = value;
  _current = current;
  setPicture(isGrey() ? kArrowGrey : kArrowYellow);
}

bool CustomRadio::isGrey() const {
  return _value == _current;
}

// ---------------------------------------------------------------------------------------------

const std::vector<NumberSelectList::Option>& NumberSelectList::options() {
  // Built on first use and then shared: eleven options from 0% to 100%.
  static const std::vector<Option> list = [] {
    std::vector<Option> built;
    for (int v = 0; v <= 100; v += 10) built.push_back({v, QString::number(v) + QLatin1Char('%')});
    return built;
  }();
  return list;
}

QString NumberSelectList::textOf(int value) {
  for (const Option& option : options())
    if (option.value == value) return option.text;
  // A value that is not one of the steps, such as 55, gives a null string, and the box then shows
  // no text.
  return {};
}

ValueBox::ValueBox(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize);
}

void ValueBox::setText(const QString& text) {
  if (_text == text) return;
  _text = text;
  update();
}

void ValueBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xB8, 0xA8, 0x90), 2));
  p.setBrush(QColor(0xFF, 0xFB, 0xF2));
  // The 2 px pen straddles the outline, so the 1 px inset keeps the border inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  p.setPen(kLabelColor);
  p.setFont(pixelFont(20, QFont::Bold));
  p.drawText(rect(), Qt::AlignCenter, _text);
}

NumberSelect::NumberSelect(int value, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // The callback is copied into both arrows. The target 0 is a placeholder until setValue() below.
  _left = new CustomRadio(0, value, onChanged, true, this);
  _box = new ValueBox(this);
  _right = new CustomRadio(0, value, onChanged, false, this);
  row->addWidget(_left);
  row->addWidget(_box);
  row->addWidget(_right);
  setValue(value);
}

void NumberSelect::setValue(int value) {
  _value = value;
  // At 50 the targets are 40 and 60. At 0 the left one is max(-10, 0) = 0, and at 100 the right
  // one would be 110 and stays 100; a target equal to the value turns its arrow grey.
  _left->setValues(std::max(value - 10, 0), value);
  _right->setValues(value + 10 == 110 ? value : value + 10, value);
  _box->setText(NumberSelectList::textOf(value));
}

// ---------------------------------------------------------------------------------------------

CustomCheckbox::CustomCheckbox(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : PictureButton(kUnchecked, QSize(kSize, kSize), {}, parent),
      _value(value),
      _onChanged(std::move(onChanged)) {
  setOnTap([this] {
    // Reports the opposite of the shown value and leaves the tick as it is, so the owner decides
    // whether it changes.
    if (_onChanged) _onChanged(!_value);
  });
  setValue(value);
}

void CustomCheckbox::setValue(bool value) {
  _value = value;
  setPicture(value ? kChecked : kUnchecked);
}

CheckboxList::CheckboxList(QString icon, bool value, std::function<void(bool)> onChanged, QString label,
                           QWidget* parent)
    : QWidget(parent), _icon(std::move(icon)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(_icon.isEmpty() ? 0 : kIconSize + kRowSpacing, 0, 0, 0);
  row->setSpacing(kRowSpacing);
  setMinimumHeight(kIconSize);
  _checkbox = new CustomCheckbox(value, std::move(onChanged), this);
  row->addWidget(_checkbox);
  if (!label.isEmpty()) {
    _label = new Label(label, this);
    row->addWidget(_label);
  }
  row->addStretch(1);
}

void CheckboxList::setGrey(bool grey) {
  _grey = grey;
  // The checkbox filters its own picture, while the icon is drawn in paintEvent() from _grey,
  // hence the update() below.
  _checkbox->setFilter(grey ? std::optional<ColorFilter>(ColorFilter::grey()) : std::nullopt);
  update();
}

void CheckboxList::paintEvent(QPaintEvent*) {
  if (_icon.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap icon =
      filteredPixmap(_icon, _grey ? std::optional<ColorFilter>(ColorFilter::grey()) : std::nullopt);
  p.drawPixmap(QRect(0, (height() - kIconSize) / 2, kIconSize, kIconSize), icon);
}

// The base is initialised before _textKey, so getLangText() reads textKey before it is moved from.
CheckboxListLocalText::CheckboxListLocalText(AppSettings& appSettings, QString icon, bool value,
                                             std::function<void(bool)> onChanged, QString textKey,
                                             QWidget* parent)
    : CheckboxList(std::move(icon), value, std::move(onChanged), getLangText(textKey), parent),
      _textKey(std::move(textKey)) {
  // Looks the label up again from its key on each settings notification. A row built with an empty
  // text has no label to update.
  _settingsSubscription = appSettings.addListener([this] {
    if (label()) label()->setText(getLangText(_textKey));
  });
}

}  // namespace fluzz
