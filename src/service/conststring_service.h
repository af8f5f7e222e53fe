#pragma once

#include <vector>

#include "model/conststring.h"
#include "service/init_json_service_data.h"

namespace fluzz {

// The localised texts of "/conststring.json", in document order. Holds one empty record until
// the document is loaded; a later load replaces the list.
class ConststringService : public InitJsonServiceData {
 public:
  ConststringService() : _list{Conststring::defaultValue()} {}
  ConststringService(const ConststringService&) = delete;
  ConststringService& operator=(const ConststringService&) = delete;

  void initData(const nlohmann::json& list) override;

  const std::vector<Conststring>& list() const { return _list; }
  // True before the document was loaded (the first record has the empty id).
  bool conststringIsEmpty() const { return _list.empty() || _list.front().id.isEmpty(); }

 private:
  std::vector<Conststring> _list;
};

}  // namespace fluzz
