/*
 * Draws a closed country box and, on a tap, lays a searchable menu over the dialog or window it
 * sits in. The box owns the selection and a guarded pointer to the open menu, while the menu keeps
 * a reference back to the box. A tapped row calls the box's select(), which closes the menu,
 * stores the value and reports the code. A press that reaches the menu layer, or Escape, closes it
 * without a change. Typing only hides and shows rows that were built when the menu opened.
 */
#include "widgets/login/custom_dropdown_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/share/navigator.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
const QColor kFill(0x38, 0x37, 0x32);
const QColor kInk(0xfc, 0xdd, 0x03);
const QColor kTrack(0x7e, 0x7d, 0x75);
constexpr int kBorder = 4;
constexpr int kRadius = 15;
constexpr int kMenuBorder = 2;
constexpr int kMenuRadius = 14;
constexpr int kSearchRadius = 8;
// Where the menu's top-left corner sits from the closed box's bottom-left corner.
constexpr QPoint kMenuOffset(-5, -10);

// The dark panel with its white border; its children are laid out inside the border.
class MenuPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, kMenuBorder));
    p.setBrush(kFill);
    // A pen is centred on its path, so insetting by half its width keeps the 2 px border wholly
    // inside the widget instead of clipping its outer half.
    const double half = kMenuBorder / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kMenuRadius, kMenuRadius);
  }
};

// One country of the menu: its English name at the left, "+code" at the right. A tap picks it.
class MenuItem : public QWidget {
 public:
  MenuItem(const Country& country, std::function<void()> onTap) : _onTap(std::move(onTap)) {
    setFixedHeight(CountryMenu::kItemHeight);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent() relies on that to
    // show and remove the highlight.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 10, 0);
    auto* name = new QLabel(country.name);
    auto* code = new QLabel(country.codeLabel());
    for (QLabel* label : {name, code}) {
      label->setFont(pixelFont(16));
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, kInk);
      label->setPalette(palette);
    }
    row->addWidget(name, 1);
    row->addWidget(code, 0, Qt::AlignRight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 0x22));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  // An unaccepted press would travel up the parents to CountryMenu, which closes on a press before
  // the release could pick the row.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      auto onTap = _onTap;  // picking closes the menu, and this item with it
      onTap();
    }
  }

 private:
  std::function<void()> _onTap;
};

// The search field: white, radius 8, dark text.
class SearchField : public QLineEdit {
 public:
  // The line edit's own background is transparent in all three colour groups, because paintEvent()
  // draws the white rounded one beneath it and a solid base would cover its corners.
  SearchField() {
    setFixedHeight(CountryMenu::kSearchHeight);
    setFrame(false);
    setFont(pixelFont(16));
    setTextMargins(10, 0, 10, 0);
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::Base, Qt::transparent);
      palette.setColor(group, QPalette::Text, kFill);
    }
    setPalette(palette);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner block ends this painter before QLineEdit opens its own; two painters must not be
      // active on the same widget.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(rect()), kSearchRadius, kSearchRadius);
    }
    QLineEdit::paintEvent(event);
  }
};

// The scrollbar shown at all times: 5 thick, fully rounded, a yellow thumb on a grey track.
QString scrollbarStyle() {
  // Integer division: a thickness of 5 gives radius 2. Each arg() below replaces the lowest marker
  // left, so the calls must stay in the order %1 to %4; %3 occurs twice and both are filled by one
  // call.
  const int r = CountryMenu::kScrollbarThickness / 2;
  return QStringLiteral(
             "QScrollBar:vertical { width: %1px; background: %2; border: none; border-radius: %3px; margin: "
             "0; }"
             "QScrollBar::handle:vertical { background: %4; border-radius: %3px; min-height: 24px; }"
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
             "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
      .arg(CountryMenu::kScrollbarThickness)
      .arg(kTrack.name())
      .arg(r)
      .arg(kInk.name());
}
}  // namespace

// ---------------------------------------------------------------------------------------------

CustomDropdownButton::CustomDropdownButton(std::vector<Country> items, std::function<void(int)> onChanged,
                                           QWidget* parent)
    : QWidget(parent), _items(std::move(items)), _onChanged(std::move(onChanged)) {
  Q_ASSERT(!_items.empty());
  // Where asserts are compiled out, an empty list leaves the value empty, and selectedLabel() then
  // returns an empty string.
  if (!_items.empty()) _selectedValue = _items.front().value();
  setCursor(Qt::PointingHandCursor);
  setFont(pixelFont(16));
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// The menu refers back to this box and so must not outlive it. If the layer was destroyed first,
// the QPointer is already null and nothing is deleted twice.
CustomDropdownButton::~CustomDropdownButton() {
  // The menu lives on the layer above, not under this box.
  if (_menu) delete _menu.data();
}

// Searches by value, as only the value is stored; a value that is not in the list gives an empty
// label.
QString CustomDropdownButton::selectedLabel() const {
  for (const Country& country : _items) {
    if (country.value() == _selectedValue) return country.shortLabel();
  }
  return {};
}

// Adds 4 px of border and 12 px of padding on each side: a 60 px label needs 92 and gets the
// minimum of 100, a 90 px label gets 122. The font must be set before this is measured.
QSize CustomDropdownButton::sizeHint() const {
  const int text = fontMetrics().horizontalAdvance(selectedLabel());
  return {std::max(kMinWidth, text + 2 * (kBorder + 12)), 40};
}

QSize CustomDropdownButton::minimumSizeHint() const {
  return sizeHint();
}

void CustomDropdownButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, kBorder));
  p.setBrush(kFill);
  const double half = kBorder / 2.0;
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius, kRadius);
  p.setPen(kInk);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, selectedLabel());
}

void CustomDropdownButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void CustomDropdownButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openMenu();
}

// Does nothing while a menu is open, so there is at most one per box. The search field takes the
// focus at once, so the user can type without tapping it.
void CustomDropdownButton::openMenu() {
  if (_menu) return;
  // The menu covers the dialog it is shown in (so a press beside it closes it, not the
  // dialog), or the whole window when there is no dialog.
  QWidget* layer = DialogRoute::of(this);
  if (!layer) layer = window();
  // mapTo() needs the layer to be an ancestor of this box. The result places the box in the
  // layer's coordinates, which the menu uses for its panel.
  const QRect anchor(mapTo(layer, QPoint(0, 0)), size());
  _menu = new CountryMenu(*this, layer, anchor);
  _menu->show();
  _menu->raise();
  _menu->searchField()->setFocus(Qt::PopupFocusReason);
}

// Often runs inside an event handler of the menu or of one of its rows, so the menu is hidden now
// and deleted later; deleting it here would destroy an object whose handler is still running. The
// pointer is cleared first, so openMenu() can build a new menu before the old one is gone.
void CustomDropdownButton::closeMenu() {
  if (!_menu) return;
  CountryMenu* menu = _menu;
  _menu = nullptr;
  menu->hide();
  menu->deleteLater();
}

// The callback comes last, so it already finds the menu closed and the new value stored.
// updateGeometry() is needed because the label's width, and with it the size hint, may change.
// Picking the current country again reports its code again.
void CustomDropdownButton::select(const QString& value) {
  closeMenu();
  _selectedValue = value;
  updateGeometry();
  update();
  const std::optional<int> code = codeOfValue(value);
  if (code && _onChanged) _onChanged(*code);
}

// ---------------------------------------------------------------------------------------------

CountryMenu::CountryMenu(CustomDropdownButton& button, QWidget* layer, const QRect& anchor)
    : QWidget(layer), _button(button) {
  setGeometry(layer->rect());
  setFocusPolicy(Qt::StrongFocus);

  _panel = new MenuPanel(this);
  auto* column = new QVBoxLayout(_panel);
  // 2 px of border plus 8 px of margin: the contents start 10 px in, clear of the painted border.
  const int inset = kMenuBorder + kMargin;
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(kItemGap);
  _search = new SearchField;
  column->addWidget(_search);

  _list = new QScrollArea;
  _list->setFrameShape(QFrame::NoFrame);
  _list->setWidgetResizable(true);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _list->verticalScrollBar()->setStyleSheet(scrollbarStyle());
  _list->viewport()->setAutoFillBackground(false);
  auto* items = new QWidget;
  auto* rows = new QVBoxLayout(items);
  rows->setContentsMargins(0, 0, kMargin, 0);  // the scrollbar keeps clear of the codes
  rows->setSpacing(kItemGap);
  for (const Country& country : button.items()) {
    const QString value = country.value();
    // The value is copied into the callback, as the loop variable is gone when the tap comes.
    auto* item = new MenuItem(country, [this, value] { _button.select(value); });
    rows->addWidget(item);
    _rows.emplace_back(value, item);
  }
  // Takes up the spare height, so that a few rows left by a search stay together at the top.
  rows->addStretch(1);
  _list->setWidget(items);
  items->setAutoFillBackground(false);  // the panel's fill shows through (setWidget turned it on)
  column->addWidget(_list, 1);
  connect(_search, &QLineEdit::textChanged, this, &CountryMenu::applySearch);

  // At most 350 × 250, shifted from the closed box's bottom-left corner, kept on the layer.
  QRect box(anchor.bottomLeft() + QPoint(0, 1) + kMenuOffset, QSize(kMaxWidth, kMaxHeight));
  // The size is cut to the layer first, so the moves below can always fit the panel in. For a box
  // at (100, 200), 40 high, the panel starts at (95, 230); in a layer 400 high its last row would
  // be 479, so it moves up to end at 399 and starts at 150. The left and top checks catch the
  // negative offset: a box at x = 0 would put the panel at -5.
  box.setWidth(std::min(box.width(), width()));
  box.setHeight(std::min(box.height(), height()));
  if (box.right() > rect().right()) box.moveRight(rect().right());
  if (box.bottom() > rect().bottom()) box.moveBottom(rect().bottom());
  if (box.left() < 0) box.moveLeft(0);
  if (box.top() < 0) box.moveTop(0);
  _panel->setGeometry(box);
}

// The value is searched, not the name on the row: "TW_886" is found by "TW" or "886", but not by
// "tw" or "+886". An empty search matches every value.
bool CountryMenu::matches(const QString& value, const QString& search) {
  return value.contains(search, Qt::CaseSensitive);
}

// Rows are hidden, not removed, so clearing the text brings them back in their old order. The list
// returns to the top, since the old scroll position means nothing for the new set.
void CountryMenu::applySearch(const QString& text) {
  for (const auto& [value, item] : _rows) item->setVisible(matches(value, text));
  _list->verticalScrollBar()->setValue(0);
}

QStringList CountryMenu::shownValues() const {
  QStringList shown;
  for (const auto& [value, item] : _rows) {
    // isHidden() reads the row's own state, so rows scrolled out of view still count; isVisible()
    // would be false for all of them while the menu itself is hidden.
    if (!item->isHidden()) shown << value;
  }
  return shown;
}

// Finds rows that the search has hidden as well.
QWidget* CountryMenu::itemFor(const QString& value) const {
  for (const auto& [rowValue, item] : _rows) {
    if (rowValue == value) return item;
  }
  return nullptr;
}

void CountryMenu::mousePressEvent(QMouseEvent* event) {
  // A press outside the panel closes the menu and goes no further.
  event->accept();
  _button.closeMenu();
}

// Also gets Escape typed in the search field, which QLineEdit passes on to its parents. Accepting
// it keeps the key from reaching the dialog below.
void CountryMenu::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    _button.closeMenu();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace fluzz
