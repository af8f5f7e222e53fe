#pragma once

namespace fluzz {

// The one counter shared by all pets of the world that limits hungry and pooing episodes: the
// idle state offers them only while `count` is below `limit`.
class FluzzActionCount {
 public:
  explicit FluzzActionCount(int limit) : _limit(limit) {}
  int limit() const { return _limit; }
  int count() const { return _count; }
  int incrementActionCount() { return ++_count; }
  int decrementActionCount() { return --_count; }
  void resetActionCount() { _count = 0; }

 private:
  int _limit;
  int _count = 0;
};

}  // namespace fluzz
