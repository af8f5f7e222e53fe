/*
 * Builds the roster from the collection's display list and cuts it into spreads and halves for the
 * view. The page count, the halves and the bulk actions all work on cellViewModels(), so the
 * tutorial's limit applies to each of them. The flag for an empty desktop is stored, not computed
 * on reading: changing a cell's count does not update it until updateAllFluzzCountIsZero() runs.
 */
#include "widgets/open_book/fluzz_page/fluzz_page_view_model.h"

#include <algorithm>

#include "service/fluzz_collection_service.h"
#include "service/fluzz_info_service.h"
#include "service/fluzz_name_service.h"
#include "utils/log.h"
#include "widgets/share/ui_sound.h"

namespace fluzz {

FluzzPageViewModel::FluzzPageViewModel(AppSettings& appSettings, ScreenNotify& screenNotify,
                                       AllServices& services)
    : FluzzViewModel(services), _appSettings(appSettings), _screenNotify(screenNotify) {
  updateShowCollects();
  _screenSubscription = _screenNotify.addListener([this] { changeScreenHandler(); });
  // The page's look depends on the tutorial (page number, demonstration cells).
  _settingsSubscription = _appSettings.addListener([this] { notifyListeners(); });
  updateAllFluzzCountIsZero();
}

FluzzPageViewModel::~FluzzPageViewModel() = default;

// The span points into the cell vector, so it must not be kept across updateShowCollects().
std::span<const std::unique_ptr<FluzzPageCellViewModel>> FluzzPageViewModel::cellViewModels() const {
  std::span<const std::unique_ptr<FluzzPageCellViewModel>> all(_cells);
  if (isFake()) return all.first(std::min<size_t>(all.size(), kDemonstrationCells));
  return all;
}

int FluzzPageViewModel::totalPage() const {
  const int n = static_cast<int>(cellViewModels().size());
  // Rounds up: 18 cells make one spread, 19 make two, and none make zero.
  return (n + kCellsPerPage - 1) / kCellsPerPage;
}

std::span<const std::unique_ptr<FluzzPageCellViewModel>> FluzzPageViewModel::leftCellList() const {
  const auto cells = cellViewModels();
  // Pages count from 1, so page 2 starts at index 18 and its left half ends before 27. A page past
  // the end yields an empty span.
  const size_t from = static_cast<size_t>(kCellsPerPage * (_currentPage - 1));
  if (from >= cells.size()) return {};
  const size_t to = std::min(from + kCellsPerHalf, cells.size());
  return cells.subspan(from, to - from);
}

std::span<const std::unique_ptr<FluzzPageCellViewModel>> FluzzPageViewModel::rightCellList() const {
  const auto cells = cellViewModels();
  // On page 1 this is 18 - 9 = 9, so the tutorial's ten cells leave one cell, index 9, on the
  // right.
  const size_t from = static_cast<size_t>(kCellsPerPage * _currentPage - kCellsPerHalf);
  if (from >= cells.size()) return {};
  const size_t to = std::min(static_cast<size_t>(kCellsPerPage * _currentPage), cells.size());
  return cells.subspan(from, to - from);
}

void FluzzPageViewModel::updateShowCollects() {
  auto& collection = services().collection.get();
  auto& infos = services().fluzzInfo.get();
  auto& names = services().fluzzName.get();
  _cells.clear();
  collection.updateShowCollects();
  const auto& shown = collection.showCollects();
  const size_t n = shown.size();
  // Rounded up to whole spreads: 20 pets give 36 slots, the last 16 of them fillers.
  const size_t slotCount = (n + kCellsPerPage - 1) / kCellsPerPage * kCellsPerPage;
  for (size_t i = 0; i < slotCount; ++i) {
    if (i >= n) {
      _cells.push_back(std::make_unique<FluzzPageCellViewModel>(nullptr, std::nullopt, services()));
      continue;
    }
    const QString& id = shown[i].collectId;
    auto name = names.getNameByCollectId(id);
    // A pet without a name record leaves no gap, as later pets move up a slot. A missing catalog
    // record still gets a cell, whose state becomes none.
    if (!name) continue;
    _cells.push_back(std::make_unique<FluzzPageCellViewModel>(infos.find(id), std::move(name), services()));
  }
  // Must come before the trimming below: a new cell starts as none, so without this every full
  // spread would look empty and be dropped.
  for (auto& cell : _cells) cell->updateState();
  // Spreads at the end holding nothing to show are dropped; one with content stops the walk.
  while (_cells.size() >= static_cast<size_t>(kCellsPerPage)) {
    const auto block = _cells.end() - kCellsPerPage;
    const bool empty = std::all_of(block, _cells.end(),
                                   [](const auto& cell) { return cell->state() == CollectState::none; });
    if (!empty) break;
    _cells.erase(block, _cells.end());
  }
  // Fired before the general notification, so that views drop widgets tied to the destroyed cells
  // before they refresh.
  _cellsRebuilt.fire();
  notifyListeners();
}

void FluzzPageViewModel::updateAllFluzzState() {
  for (const auto& cell : cellViewModels()) cell->updateState();
}

// True for an empty roster as well, since all_of holds when there is nothing to test.
void FluzzPageViewModel::updateAllFluzzCountIsZero() {
  const auto cells = cellViewModels();
  _allFluzzCountIsZero =
      std::all_of(cells.begin(), cells.end(), [](const auto& c) { return c->fluzzCount() == 0; });
  notifyListeners();
}

// Cells with no copies out are recycled too, so their listeners also get a pulse.
void FluzzPageViewModel::recycleEveryCell() {
  for (const auto& cell : cellViewModels()) cell->recycleAllFluzz();
}

void FluzzPageViewModel::removeAllFluzz() {
  playEffect(&AudioService::playRecycleUI, services());
  recycleEveryCell();
}

void FluzzPageViewModel::changeScreenHandler() {
  recycleEveryCell();
}

void FluzzPageViewModel::nextPage() {
  if (_currentPage < totalPage()) {
    ++_currentPage;
    logConsole(QStringLiteral("currentPage after nextPage: %1").arg(_currentPage));
  }
  // Sent even on the last spread, where the page number has not changed.
  notifyListeners();
}

void FluzzPageViewModel::previousPage() {
  if (_currentPage > 1) {
    --_currentPage;
    logConsole(QStringLiteral("currentPage after previousPage: %1").arg(_currentPage));
  }
  notifyListeners();
}

}  // namespace fluzz
