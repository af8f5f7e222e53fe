#pragma once

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

namespace fluzz {

// The ids of the pets on screen, saved periodically in the preference "fluzzIds" (a JSON array
// of strings in a string preference) and put back at the next start.
// Not kept in the type registry: the class holds its own process-wide instance.
class GameRestorerService {
 public:
  static GameRestorerService& instance() {
    static GameRestorerService shared;
    return shared;
  }
  GameRestorerService(const GameRestorerService&) = delete;
  GameRestorerService& operator=(const GameRestorerService&) = delete;

  // Replaces the held ids by the saved ones when the preference is present and not empty.
  // A value that is not a JSON array of strings throws FormatError and keeps the held ids.
  QCoro::Task<> loadGameState();
  // Queues `ids` as the preference "fluzzIds".
  QCoro::Task<> saveFluzzIds(QStringList ids);
  // Hands out the held ids first to last, removing each as it is handed out.
  QCoro::AsyncGenerator<QString> fluzzIds();

  const QStringList& heldIds() const { return _ids; }

 private:
  GameRestorerService() = default;
  QStringList _ids;
};

}  // namespace fluzz
