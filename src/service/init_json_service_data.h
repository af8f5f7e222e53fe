#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <nlohmann/json.hpp>

namespace fluzz {

// The common loading of the catalog services: download a JSON array and hand it to the
// service's own `initData`.
class InitJsonServiceData {
 public:
  virtual ~InitJsonServiceData() = default;

  // Downloads the document at `url`; it must be a JSON array whose every element keeps its
  // record's rules. Any failure (no document, not an array, one broken element) throws
  // NetworkError ("network error") and leaves the service as it was: a document is taken
  // whole or not at all.
  QCoro::Task<> initializeWithUrl(QString url);

  // Takes a decoded document (a JSON array). Throws FormatError on a broken element, leaving
  // the service unchanged.
  virtual void initData(const nlohmann::json& list) = 0;
};

}  // namespace fluzz
