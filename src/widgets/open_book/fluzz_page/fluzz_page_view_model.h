#pragma once

// The collection tab's roster: one cell per pet of the collection's display list, in spreads of
// 18 (nine on each facing page), the current spread, and whether any pet is on the desktop.
// In the tutorial's demonstration mode only the first ten cells are in use.

#include <memory>
#include <span>
#include <vector>

#include "notifier/screen_notify.h"
#include "service/app_settings.h"
#include "utils/fluzz_view_model.h"
#include "widgets/open_book/fluzz_page/fluzz_page_cell_view_model.h"

namespace fluzz {

class FluzzPageViewModel : public FluzzViewModel {
 public:
  static constexpr int kCellsPerPage = 18;
  static constexpr int kCellsPerHalf = 9;
  static constexpr int kDemonstrationCells = 10;

  FluzzPageViewModel(AppSettings& appSettings, ScreenNotify& screenNotify,
                     AllServices& services = AllServices::instance());
  ~FluzzPageViewModel() override;

  AppSettings& appSettings() const { return _appSettings; }
  int currentPage() const { return _currentPage; }
  bool allFluzzCountIsZero() const { return _allFluzzCountIsZero; }
  bool isFake() const { return !_appSettings.completedTutorial(); }

  // Every cell built from the display list.
  const std::vector<std::unique_ptr<FluzzPageCellViewModel>>& cells() const { return _cells; }
  // The cells in use (the first ten in demonstration mode).
  std::span<const std::unique_ptr<FluzzPageCellViewModel>> cellViewModels() const;
  int totalPage() const;
  bool canGoNext() const { return _currentPage < totalPage(); }
  std::span<const std::unique_ptr<FluzzPageCellViewModel>> leftCellList() const;
  std::span<const std::unique_ptr<FluzzPageCellViewModel>> rightCellList() const;

  // Rebuilds the cells from the collection's display list (dropping trailing empty spreads).
  // The old cells are destroyed: whoever listened to them listens to the new ones again.
  void updateShowCollects();
  void updateAllFluzzState();
  void updateAllFluzzCountIsZero();
  // Every pet leaves the desktop, with the recycle sound.
  void removeAllFluzz();
  // The monitor changed: every pet leaves the desktop, silently.
  void changeScreenHandler();
  void nextPage();
  void previousPage();

  // Told after the cells are rebuilt (listeners on the old cells are gone with them).
  ChangeNotifier& cellsRebuilt() { return _cellsRebuilt; }

 private:
  class Pulse : public ChangeNotifier {
   public:
    void fire() { notifyListeners(); }
  };
  void recycleEveryCell();

  AppSettings& _appSettings;
  ScreenNotify& _screenNotify;
  int _currentPage = 1;
  bool _allFluzzCountIsZero = true;
  std::vector<std::unique_ptr<FluzzPageCellViewModel>> _cells;
  Pulse _cellsRebuilt;
  Subscription _screenSubscription;
  Subscription _settingsSubscription;
};

}  // namespace fluzz
