/*
 * Keeps the roster and announces each arrival at once, but each departure only from the callback
 * given to the pet's RecycleState.
 */
#include "my_game/my_game.h"

#include <algorithm>

#include "fluzz/fluzz.h"
#include "fluzz/state/summon_states.h"

namespace fluzz {

MyGame::MyGame() = default;
MyGame::~MyGame() = default;

void MyGame::addFluzz(std::shared_ptr<Fluzz> fluzz) {
  _fluzzList.push_back(fluzz);
  _addedFluzz.setValue(std::move(fluzz));
}

std::vector<std::shared_ptr<Fluzz>> MyGame::getFluzzList(const FluzzInfo& info) const {
  std::vector<std::shared_ptr<Fluzz>> list;
  for (const auto& f : _fluzzList)
    if (f->info().id == info.id) list.push_back(f);
  return list;
}

void MyGame::removeFluzz(const FluzzInfo& info) {
  // A separate list, because the loop erases from _fluzzList.
  const auto pets = getFluzzList(info);
  for (const auto& pet : pets) {
    std::weak_ptr<Fluzz> weakPet = pet;
    // The callback holds the pet weakly, so a state kept by its pet does not keep that pet alive.
    // It touches `this` only while _alive exists.
    std::weak_ptr<int> alive = _alive;
    pet->setCurrentState(std::make_shared<RecycleState>([this, weakPet, alive] {
      auto p = weakPet.lock();
      if (!p) return;
      p->removeFromParent();
      if (!alive.expired()) _removedFluzz.setValue(p);
    }));
    auto it = std::find(_fluzzList.begin(), _fluzzList.end(), pet);
    if (it != _fluzzList.end()) _fluzzList.erase(it);
  }
}

}  // namespace fluzz
