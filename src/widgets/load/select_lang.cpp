/*
 * Lets the user pick one of two languages and carries the pick into storage and settings. The
 * constructor hands DialogWrapper a content callback that builds the rows and fills the widget
 * pointers, so select() and shownName() work only once that callback has run. A radio button holds
 * a value, 1 or 2, and passes it to select(); the selection itself lives in SelectLang, and the
 * radios read it back when they paint. confirm() turns it into a code, saves it and replaces this
 * screen with a LoginView.
 */
#include "widgets/load/select_lang.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "service/app_settings.h"
#include "service/shared_preferences_service.h"
#include "utils/singleton.h"
#include "widgets/login/login_view.h"
#include "widgets/share/confirm_icon.h"
#include "widgets/share/dialog_wrapper.h"
#include "widgets/share/dialogs.h"
#include "widgets/share/navigator.h"
#include "widgets/share/text_styles.h"

namespace fluzz {

namespace {
// The same brown as #ad865f in the title's style sheet; change both together.
const QColor kBrown(0xAD, 0x86, 0x5F);
}

// A round radio button: a brown ring, filled in the middle when selected.
class SelectLang::Radio : public QWidget {
 public:
  // The owner is kept apart from the Qt parent because the layout later moves the button under the
  // content widget.
  Radio(int value, SelectLang* owner) : QWidget(owner), _value(value), _owner(owner) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the 40 px square the centre is (20, 20). The 2 px ring of radius 9 covers radii 8 to 10,
    // leaving a 3 px gap around the dot of radius 5.
    const QPointF c(width() / 2.0, height() / 2.0);
    p.setPen(QPen(kBrown, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 9, 9);
    if (_owner->selected() == _value) {
      p.setPen(Qt::NoPen);
      p.setBrush(kBrown);
      p.drawEllipse(c, 5, 5);
    }
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // Dragging off the button before letting go leaves the selection as it was.
    if (rect().contains(event->position().toPoint())) _owner->select(_value);
  }

 private:
  int _value;
  SelectLang* _owner;
};

QString SelectLang::codeFor(int value) {
  return value == 2 ? QStringLiteral("zhTw") : QStringLiteral("en");
}

// Has the same fallback as codeFor(), so the name on screen matches the code that confirm()
// stores.
QString SelectLang::nameFor(int value) {
  return value == 2 ? QStringLiteral("繁體中文") : QStringLiteral("English");
}

SelectLang::SelectLang(QWidget* parent) : QWidget(parent) {
  DialogWrapperDef def;
  def.width = 350;
  def.height = 410;
  def.content = [this]() -> QWidget* {
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 40, 0, 40);
    auto* title = new QLabel(QStringLiteral("Language"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(pixelFont(24, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: #ad865f;"));
    column->addStretch(1);
    column->addWidget(title);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    _first = new Radio(1, this);
    _second = new Radio(2, this);
    _name = new QLabel(nameFor(1));
    // A fixed width keeps both radios in place when the name changes length: 40 + 180 + 40 = 260
    // px.
    _name->setFixedWidth(180);
    _name->setAlignment(Qt::AlignCenter);
    _name->setFont(pixelFont(20, QFont::Bold));
    _name->setStyleSheet(QStringLiteral("color: #5d4632;"));
    row->addStretch(1);
    row->addWidget(_first);
    row->addWidget(_name);
    row->addWidget(_second);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    _confirm = new ConfirmIcon([this] { confirm(); }, QString::fromLatin1(kConfirmImage));
    column->addWidget(_confirm, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return content;
  };
  _frame = new DialogWrapper(std::move(def), this);
}

// Both radios are repainted because neither keeps its own state: one has to lose its dot and the
// other to gain it.
void SelectLang::select(int value) {
  _selected = value;
  _name->setText(nameFor(value));
  _first->update();
  _second->update();
}

QString SelectLang::shownName() const {
  return _name->text();
}

void SelectLang::confirm() {
  if (_confirmed) return;  // one choice; the screen is on its way out
  _confirmed = true;
  // The language is saved and set before LoginView is constructed. Without a navigator the choice
  // is still stored, but this screen stays.
  const QString code = codeFor(_selected);
  Singleton::getInstance<SharedPreferencesService>().setString(QStringLiteral("lang"), code);
  Singleton::getInstance<AppSettings>().setLang(code);
  if (Navigator* navigator = Navigator::of(this)) navigator->replace(new LoginView);
}

void SelectLang::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

// No layout holds the frame, so it is centred here on each resize. At width 1000 a 350 px frame
// starts at x = 325; at width 300 it starts at -25 and is cut equally on both sides.
void SelectLang::resizeEvent(QResizeEvent*) {
  _frame->move((width() - _frame->width()) / 2, (height() - _frame->height()) / 2);
}

}  // namespace fluzz
