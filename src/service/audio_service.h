#pragma once

namespace fluzz {

// Created once by the service registry; filled in by the work that owns it.
class AudioService {
 public:
  AudioService() = default;
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;
};

}  // namespace fluzz
