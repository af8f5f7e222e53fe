/*
 * Derives a cell's display state from its copy count and the collection, and turns adding or
 * recycling into a new count, a pulse and a fresh state, in that order. Pulse listeners that look
 * at the cell therefore already find the new count.
 */
#include "widgets/open_book/fluzz_page/fluzz_page_cell_view_model.h"

#include <stdexcept>

#include "service/fluzz_collection_service.h"
#include "service/language_service.h"
#include "utils/log.h"
#include "widgets/share/ui_sound.h"

namespace fluzz {

FluzzPageCellViewModel::FluzzPageCellViewModel(FluzzInfo* info, std::optional<FluzzName> name,
                                               AllServices& services)
    : FluzzViewModel(services), _info(info), _name(std::move(name)) {
  if (_info && _name)
    _fluzzWidget = std::make_unique<FluzzWidgetViewModel>(*_info, FluzzWidgetViewModel::kCellScale, services);
}

void FluzzPageCellViewModel::updateState() {
  if (!_info && !_name) {
    _state = CollectState::none;
  } else if (!_info) {
    // A name without a catalog record has nothing to show or put on the desktop.
    _state = CollectState::none;
  } else {
    try {
      _state = services().collection.get().getCollectState(_fluzzCount, _info->id);
    } catch (const std::out_of_range&) {
      // Not in the display list (the collection changed under the page): nothing to offer.
      _state = CollectState::none;
    }
  }
  notifyListeners();
}

void FluzzPageCellViewModel::addFluzz(bool isRestore) {
  if (!_info || _state == CollectState::lock || _state == CollectState::unknown) return;
  // Set before the pulse, because the pulse carries only the record and the flag travels on it.
  _info->isRestore = isRestore;
  playEffect(&AudioService::playSummonAppearUI, services());
  ++_fluzzCount;
  _add.pulse(_info, nullptr);
  updateState();
  services().collection.get().removeShowNewFluzzId(_info->id);
  if (!isRestore && _fluzzWidget) {
    try {
      _fluzzWidget->setShowNewTalk(false);
    } catch (const std::exception& e) {
      // Only logged: by now the copy has been counted and announced.
      logConsole(QStringLiteral("addFluzz: showNewTalk: ") + QString::fromUtf8(e.what()));
    }
  }
}

void FluzzPageCellViewModel::recycleAllFluzz() {
  _fluzzCount = 0;
  _recycle.pulse(_info, nullptr);
  updateState();
}

QCoro::Task<std::optional<QString>> FluzzPageCellViewModel::langName() const {
  if (!_name) co_return std::nullopt;
  // Copied into the coroutine frame, so nothing after the await touches the cell, which a rebuild
  // of the roster may have destroyed meanwhile.
  const FluzzName name = *_name;
  const QString lang = co_await services().language.get().getCurrentLanguage();
  co_return lang == QStringLiteral("en") ? name.en : name.zhTw;
}

}  // namespace fluzz
