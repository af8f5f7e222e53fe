#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace fluzz::server {

// Writes one JSON object per line to standard error: {"ts": ISO time, "event": event, ...fields}.
// Lines from several threads never interleave. Callers never put keys, tokens or bodies here.
void logEvent(const std::string& event, nlohmann::json fields = nlohmann::json::object());

// Turns request logging off or on (the benchmark runs measure without it).
void setLogEnabled(bool enabled);

}  // namespace fluzz::server
