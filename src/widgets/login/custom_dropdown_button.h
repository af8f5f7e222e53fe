#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "data/country_code.h"

class QLineEdit;
class QScrollArea;

namespace fluzz {

class CountryMenu;

// The country selector of the phone row. Closed: a dark box with a white 4 px border and
// radius 15 showing the chosen country as "TW+886" in yellow. A tap opens the menu below it;
// picking a country stores its value ("TW_886") and passes the code after "_" to `onChanged`.
class CustomDropdownButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 100;

  CustomDropdownButton(std::vector<Country> items, std::function<void(int code)> onChanged,
                       QWidget* parent = nullptr);
  ~CustomDropdownButton() override;

  // The chosen item's value; the first item's at start.
  const QString& selectedValue() const { return _selectedValue; }
  // The closed box's text for the chosen item.
  QString selectedLabel() const;
  const std::vector<Country>& items() const { return _items; }

  void openMenu();
  void closeMenu();
  // The open menu, or nullptr.
  CountryMenu* menu() const { return _menu; }
  // What picking an item does: store its value, close the menu, report its code.
  void select(const QString& value);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<Country> _items;
  std::function<void(int)> _onChanged;
  QString _selectedValue;
  QPointer<CountryMenu> _menu;
};

// The open menu: a layer over the dialog that closes the menu on a press outside it, holding
// the panel (at most 350 × 250, dark with a white 2 px border and radius 14) with the search
// field on top and the countries below, under an always-shown scrollbar.
class CountryMenu : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 350;
  static constexpr int kMaxHeight = 250;
  static constexpr int kSearchHeight = 50;
  static constexpr int kMargin = 8;
  static constexpr int kItemGap = 8;
  static constexpr int kItemHeight = 36;
  static constexpr int kScrollbarThickness = 5;

  // `layer` is the widget the menu covers; `anchor` its box's rectangle in layer coordinates.
  CountryMenu(CustomDropdownButton& button, QWidget* layer, const QRect& anchor);

  QLineEdit* searchField() const { return _search; }
  QScrollArea* list() const { return _list; }
  QWidget* panel() const { return _panel; }
  // The values of the items the search leaves, in table order.
  QStringList shownValues() const;
  // The item row of a value, or nullptr.
  QWidget* itemFor(const QString& value) const;

  // An item stays when its value contains the search text (case-sensitive).
  static bool matches(const QString& value, const QString& search);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applySearch(const QString& text);

  CustomDropdownButton& _button;
  QWidget* _panel;
  QLineEdit* _search;
  QScrollArea* _list;
  std::vector<std::pair<QString, QWidget*>> _rows;
};

}  // namespace fluzz
