#include "skeleton/deferred_fills.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace fluzz::skeleton {

namespace {

thread_local DeferredFills* innermost = nullptr;

// About 1.5 ms of filling on one core (some 15 pets in view). Below that, handing half to
// another thread costs more CPU (wake-ups, both cores bringing in the same textures) than the
// frame needs to save.
std::atomic<long> parallelFrom{1'000'000};

// One helper thread, started on first use and joined at exit, running one job at a time.
class Helper {
 public:
  Helper() : _thread([this] { loop(); }) {}
  ~Helper() {
    {
      std::lock_guard lock(_mutex);
      _stop = true;
    }
    _wake.notify_all();
    _thread.join();
  }

  // Runs `job` on the helper while `here` runs on the caller; returns when both are done.
  void runBoth(const std::function<void()>& job, const std::function<void()>& here) {
    {
      std::lock_guard lock(_mutex);
      _job = &job;
      _done = false;
    }
    _wake.notify_all();
    here();
    std::unique_lock lock(_mutex);
    _finished.wait(lock, [this] { return _done; });
  }

  // Taken by the thread using the helper; another thread finding it taken fills by itself.
  std::mutex inUse;

 private:
  void loop() {
    for (;;) {
      const std::function<void()>* job = nullptr;
      {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _stop || _job; });
        if (_stop) return;
        job = std::exchange(_job, nullptr);
      }
      (*job)();
      {
        std::lock_guard lock(_mutex);
        _done = true;
      }
      _finished.notify_all();
    }
  }

  std::mutex _mutex;
  std::condition_variable _wake, _finished;
  const std::function<void()>* _job = nullptr;
  bool _done = false, _stop = false;
  std::thread _thread;  // last: started once the members it uses exist
};

Helper& helper() {
  static Helper instance;
  return instance;
}

bool secondCore() {
  static const bool yes = std::thread::hardware_concurrency() >= 2;
  return yes;
}

// The parts of `clips` in rows [top, bottom).
std::vector<QRect> rowsOf(std::span<const QRect> clips, int top, int bottom) {
  std::vector<QRect> out;
  for (QRect r : clips) {
    r.setTop(std::max(r.top(), top));
    r.setBottom(std::min(r.bottom(), bottom - 1));
    if (!r.isEmpty()) out.push_back(r);
  }
  return out;
}

}  // namespace

DeferredFills::DeferredFills() : _outer(innermost) {
  if (spareStorage()) {
    _s = std::move(*spareStorage());
    spareStorage().reset();
  }
  innermost = this;
}

DeferredFills::~DeferredFills() {
  run();
  innermost = _outer;
  if (!spareStorage()) spareStorage() = std::move(_s);
}

std::optional<DeferredFills::Storage>& DeferredFills::spareStorage() {
  thread_local std::optional<Storage> spare;
  return spare;
}

DeferredFills* DeferredFills::current() {
  return innermost;
}

long DeferredFills::setParallelFrom(long pixels) {
  return parallelFrom.exchange(pixels);
}

void DeferredFills::begin(QImage& target, std::span<const QRect> clips) {
  QRect bounds;
  for (const QRect& c : clips) bounds |= c;
  const size_t firstClip = _s.clips.size();
  _s.clips.insert(_s.clips.end(), clips.begin(), clips.end());
  _s.draws.push_back(
      {&target, firstClip, _s.clips.size(), bounds & target.rect(), _s.fills.size(), _s.fills.size()});
}

const QImage* DeferredFills::keep(QImage image) {
  return &_kept.emplace_back(std::move(image));
}

void DeferredFills::add(std::span<const float> corners, const QTransform& deviceToTexel,
                        const RasterSource& source, int alpha, BlendMode blend) {
  if (_s.draws.empty() || (corners.size() != 6 && corners.size() != 8)) return;
  Fill f{{}, static_cast<int>(corners.size()), deviceToTexel, source, alpha, blend, {}};
  std::copy(corners.begin(), corners.end(), f.corners);
  float minX = corners[0], maxX = corners[0], minY = corners[1], maxY = corners[1];
  for (size_t i = 2; i < corners.size(); i += 2) {
    minX = std::min(minX, corners[i]);
    maxX = std::max(maxX, corners[i]);
    minY = std::min(minY, corners[i + 1]);
    maxY = std::max(maxY, corners[i + 1]);
  }
  // Far-away or non-finite corners end up outside the bounds (or as an empty box).
  const QRect& bounds = _s.draws.back().bounds;
  const auto at = [](float v, int lo, int hi) {
    return v >= static_cast<float>(lo) ? (v <= static_cast<float>(hi) ? static_cast<int>(v) : hi) : lo;
  };
  f.box = QRect(QPoint(at(minX, bounds.left(), bounds.right()), at(minY, bounds.top(), bounds.bottom())),
                QPoint(at(maxX, bounds.left(), bounds.right()), at(maxY, bounds.top(), bounds.bottom())));
  _work += static_cast<long>(f.box.width()) * f.box.height();
  _s.fills.push_back(f);
  _s.draws.back().end = _s.fills.size();
}

long DeferredFills::fillAll(std::vector<TriangleRaster>& rasters) const {
  long covered = 0;
  for (size_t d = 0; d < _s.draws.size(); ++d) {
    for (size_t i = _s.draws[d].first; i < _s.draws[d].end; ++i) {
      const Fill& f = _s.fills[i];
      covered += rasters[d].fill(std::span<const float>(f.corners, static_cast<size_t>(f.numbers)), f.toTexel,
                                 f.source, f.alpha, f.blend);
    }
  }
  return covered;
}

long DeferredFills::run() {
  long covered = 0;
  if (!_s.fills.empty()) {
    std::unique_lock<std::mutex> using_;
    if (_work >= parallelFrom.load(std::memory_order_relaxed) && secondCore()) {
      using_ = std::unique_lock(helper().inUse, std::try_to_lock);
    }
    if (!using_.owns_lock()) {
      std::vector<TriangleRaster> rasters;
      rasters.reserve(_s.draws.size());
      for (const Draw& d : _s.draws) rasters.emplace_back(*d.target, clipsOf(d));
      covered = fillAll(rasters);
    } else {
      // The row above which half the work lies.
      int top = INT_MAX, bottom = INT_MIN;
      for (const Fill& f : _s.fills) {
        if (f.box.isEmpty()) continue;
        top = std::min(top, f.box.top());
        bottom = std::max(bottom, f.box.bottom() + 1);
      }
      int split = top;
      if (top < bottom) {
        std::vector<long> perRow(static_cast<size_t>(bottom - top) + 1, 0);
        for (const Fill& f : _s.fills) {
          if (f.box.isEmpty()) continue;
          perRow[static_cast<size_t>(f.box.top() - top)] += f.box.width();
          perRow[static_cast<size_t>(f.box.bottom() + 1 - top)] -= f.box.width();
        }
        for (long width = 0, above = 0; split < bottom && above * 2 < _work; ++split) {
          width += perRow[static_cast<size_t>(split - top)];
          above += width;
        }
      }
      // Rasters are made here: they take the targets' pixels, which must not race.
      std::vector<TriangleRaster> upper, lower;
      upper.reserve(_s.draws.size());
      lower.reserve(_s.draws.size());
      for (const Draw& d : _s.draws) {
        upper.emplace_back(*d.target, rowsOf(clipsOf(d), INT_MIN, split));
        lower.emplace_back(*d.target, rowsOf(clipsOf(d), split, INT_MAX));
      }
      long lowerCovered = 0;
      helper().runBoth([&] { lowerCovered = fillAll(lower); }, [&] { covered = fillAll(upper); });
      covered += lowerCovered;
    }
  }
  _s.draws.clear();
  _s.clips.clear();
  _s.fills.clear();
  _kept.clear();
  _work = 0;
  return covered;
}

}  // namespace fluzz::skeleton
