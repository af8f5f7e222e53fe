#pragma once

// The roster of pets on screen, in order of addition, with the two notifications by which the
// world learns about added and removed pets.

#include <box2d/box2d.h>
#include <memory>
#include <vector>

#include "model/fluzz_info.h"
#include "utils/change_notifier.h"

namespace fluzz {

class Fluzz;

class MyGame {
 public:
  MyGame();
  ~MyGame();

  // World gravity (0, 9.81) × 10 in world units/s². Pets override it with their own.
  static b2Vec2 gravity() { return {0, 98.1f}; }

  std::vector<std::shared_ptr<Fluzz>>& fluzzList() { return _fluzzList; }
  ValueNotifier<std::shared_ptr<Fluzz>>& addedFluzz() { return _addedFluzz; }
  ValueNotifier<std::shared_ptr<Fluzz>>& removedFluzz() { return _removedFluzz; }

  void addFluzz(std::shared_ptr<Fluzz> fluzz);
  // The pets of the roster showing that design, as a new list.
  std::vector<std::shared_ptr<Fluzz>> getFluzzList(const FluzzInfo& info) const;
  // Every pet of that design leaves the roster at once and plays its leaving animation; when
  // that ends it leaves the game and is announced in removedFluzz.
  void removeFluzz(const FluzzInfo& info);

 private:
  std::vector<std::shared_ptr<Fluzz>> _fluzzList;
  ValueNotifier<std::shared_ptr<Fluzz>> _addedFluzz;
  ValueNotifier<std::shared_ptr<Fluzz>> _removedFluzz;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);  // guards callbacks that outlive the roster
};

}  // namespace fluzz
