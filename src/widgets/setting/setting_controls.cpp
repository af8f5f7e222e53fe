/*
 * Builds the rows of the settings page from the generic inputs. A tap starts an asynchronous model
 * call and leaves the row's own value alone; the row shows a new value once refresh() reads it
 * back from the model. LangSelect calls its refresh() from its own subscription, while the other
 * rows leave later refreshes to their owner. The model is held by reference and must outlive the
 * rows.
 */
#include "widgets/setting/setting_controls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "utils/async.h"
#include "widgets/setting/setting_page_view_model.h"

namespace fluzz {

namespace {
constexpr int kIconSize = 48;
constexpr int kIconGap = 12;

void drawRowIcon(QWidget& row, const QString& icon) {
  QPainter p(&row);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Centred vertically at the left edge: in a row 60 px high the icon starts at y 6.
  p.drawPixmap(QRect(0, (row.height() - kIconSize) / 2, kIconSize, kIconSize), cachedPixmap(icon));
}
}  // namespace

PercentControl::PercentControl(QString icon, int value, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), _icon(std::move(icon)) {
  auto* row = new QHBoxLayout(this);
  // The icon is painted, not laid out, so this margin of 48 + 12 = 60 px keeps the controls off
  // it.
  row->setContentsMargins(kIconSize + kIconGap, 0, 0, 0);
  setMinimumHeight(kIconSize);
  _select = new NumberSelect(value, std::move(onChanged), this);
  row->addWidget(_select);
  row->addStretch(1);
}

void PercentControl::paintEvent(QPaintEvent*) {
  drawRowIcon(*this, _icon);
}

VolumeControl::VolumeControl(SettingPageViewModel& model, QWidget* parent)
    : PercentControl(
          QStringLiteral("assets/images/icon_set_01.png"), model.volume(),
          [&model](int v) {
            // A tap before the tutorial is completed is dropped, and the number stays put because
            // NumberSelect changes only through setValue(). The lambda uses the constructor's
            // model because _model is not yet initialised while the base is built.
            if (model.completedTutorial()) fireAndForget(model.setVolume(v));
          },
          parent),
      _model(model) {}

void VolumeControl::refresh() {
  select()->setValue(_model.volume());
}

SoundEffectControl::SoundEffectControl(SettingPageViewModel& model, QWidget* parent)
    : PercentControl(
          QStringLiteral("assets/images/icon_set_02.png"), model.soundEffect(),
          [&model](int v) {
            if (model.completedTutorial()) fireAndForget(model.setSoundEffect(v));
          },
          parent),
      _model(model) {}

void SoundEffectControl::refresh() {
  select()->setValue(_model.soundEffect());
}

// ---------------------------------------------------------------------------------------------

LangSelect::LangSelect(SettingPageViewModel& model, QWidget* parent) : QWidget(parent), _model(model) {
  // The row starts from the language in use.
  _model.langSelect().setValue(_model.appSettings().lang() == QLatin1String("en") ? 1 : 2);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kIconSize + kIconGap, 0, 0, 0);
  row->setSpacing(6);
  setMinimumHeight(kIconSize);
  const auto choose = [&model](int value) { fireAndForget(model.selectLang(value)); };
  // Both arrows start with placeholder values; the refresh() at the end sets the real ones.
  _left = new CustomRadio(1, 1, choose, true, this);
  _box = new ValueBox(this);
  _right = new CustomRadio(1, 1, choose, false, this);
  row->addWidget(_left);
  row->addWidget(_box);
  row->addWidget(_right);
  row->addStretch(1);
  _langSubscription = _model.langSelect().addListener([this] { refresh(); });
  refresh();
}

void LangSelect::refresh() {
  const int current = _model.langSelect().value();
  // The options are 1 and 2, and an arrow whose target equals the current one turns grey. At 1 the
  // left target is max(0, 1) = 1, grey, and the right one is 2; at 2 the left target is 1 and the
  // right one is min(3, 2) = 2, grey.
  _left->setValues(std::max(current - 1, 1), current);
  _right->setValues(std::min(current + 1, 2), current);
  _box->setText(SettingPageViewModel::langOptionText(current));
}

void LangSelect::paintEvent(QPaintEvent*) {
  drawRowIcon(*this, QStringLiteral("assets/images/icon_set_03.png"));
}

// ---------------------------------------------------------------------------------------------

ScreenControl::ScreenControl(SettingPageViewModel& model, bool left, Confirm confirm, QWidget* parent)
    : CheckboxList(
          left ? QStringLiteral("assets/images/icon_set_04.png")
               : QStringLiteral("assets/images/icon_set_05.png"),
          left ? model.leftScreen() : model.rightScreen(), [this](bool selected) { onChanged(selected); }, {},
          parent),
      _model(model),
      _left(left),
      _confirm(std::move(confirm)) {
  // The base constructor has set the tick already; this call adds the grey look for a single
  // monitor.
  refresh();
}

void ScreenControl::refresh() {
  checkbox()->setValue(_left ? _model.leftScreen() : _model.rightScreen());
  setGrey(!_model.hasDualScreen());
}

void ScreenControl::onChanged(bool selected) {
  const bool shown = _left ? _model.leftScreen() : _model.rightScreen();
  // Only the monitor not in use can be chosen, with two monitors, after the tutorial.
  if (!_model.completedTutorial() || !_model.hasDualScreen() || shown || !_confirm) return;
  // The closure given to _confirm captures copies rather than this, so it does not need the row to
  // exist when the answer comes, only the model. The window is tracked by a QPointer, which turns
  // null when the window is destroyed; an invalid QSize is then passed on.
  SettingPageViewModel* model = &_model;
  const bool left = _left;
  QWidget* top = window();
  QPointer<QWidget> host(top);
  _confirm([model, left, selected, host] {
    const QSize size = host ? host->size() : QSize();
    fireAndForget(left ? model->setLeftScreen(selected, size) : model->setRightScreen(selected, size));
  });
}

// ---------------------------------------------------------------------------------------------

WindowLevelControl::WindowLevelControl(SettingPageViewModel& model, QWidget* parent)
    : CheckboxListLocalText(
          model.appSettings(), {}, model.windowLevelToHigh(),
          [&model](bool high) {
            if (model.completedTutorial()) fireAndForget(model.setWindowLevelToHigh(high));
          },
          QStringLiteral("AppTopmostSetting_Mac"), parent),
      _model(model) {}

void WindowLevelControl::refresh() {
  checkbox()->setValue(_model.windowLevelToHigh());
}

AutoOpenControl::AutoOpenControl(SettingPageViewModel& model, QWidget* parent)
    : CheckboxListLocalText(
          model.appSettings(), {}, model.autoOpenApp(),
          [&model](bool open) {
            if (model.completedTutorial()) fireAndForget(model.setAutoOpenApp(open));
          },
          QStringLiteral("AutoLaunchSetting"), parent),
      _model(model) {}

void AutoOpenControl::refresh() {
  checkbox()->setValue(_model.autoOpenApp());
}

}  // namespace fluzz
