#pragma once

// One cell of the collection book: a catalog pet (or a filler), how many copies of it this cell
// has put on the desktop, and its display state. Adding and recycling are announced as pulses
// on two notifiers; the home screen turns them into calls on the pet world.

#include <QString>
#include <memory>
#include <optional>

#include "api/collect.h"
#include "model/fluzz_info.h"
#include "model/fluzz_name.h"
#include "utils/fluzz_view_model.h"
#include "widgets/fluzz_widget_view/fluzz_widget_view_model.h"

namespace fluzz {

class FluzzPageCellViewModel : public FluzzViewModel {
 public:
  // `info` points into the catalog (which is never replaced); null for a filler cell.
  FluzzPageCellViewModel(FluzzInfo* info, std::optional<FluzzName> name,
                         AllServices& services = AllServices::instance());

  FluzzInfo* fluzzInfo() const { return _info; }
  const std::optional<FluzzName>& fluzzName() const { return _name; }
  int fluzzCount() const { return _fluzzCount; }
  void setFluzzCount(int count) { _fluzzCount = count; }
  CollectState state() const { return _state; }

  // The preview, made once when the cell has both a record and a name; null otherwise.
  FluzzWidgetViewModel* fluzzWidget() const { return _fluzzWidget.get(); }

  // Pulses: the record while the listeners are told, null otherwise.
  ValueNotifier<FluzzInfo*>& addNotifier() { return _add; }
  ValueNotifier<FluzzInfo*>& recycleNotifier() { return _recycle; }

  // From the collection: `played` while copies are out, else the stored state; `none` for a
  // filler. Notifies.
  void updateState();
  // Puts one more copy on the desktop (owned pets only).
  void addFluzz(bool isRestore = false);
  // Takes every copy back.
  void recycleAllFluzz();
  // The pet's name in the current language; none without a name record.
  QCoro::Task<std::optional<QString>> langName() const;

 private:
  FluzzInfo* _info;
  std::optional<FluzzName> _name;
  int _fluzzCount = 0;
  CollectState _state = CollectState::none;
  ValueNotifier<FluzzInfo*> _add{nullptr};
  ValueNotifier<FluzzInfo*> _recycle{nullptr};
  std::unique_ptr<FluzzWidgetViewModel> _fluzzWidget;
};

}  // namespace fluzz
