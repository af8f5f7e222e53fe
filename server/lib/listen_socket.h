#pragma once

#include <string>

namespace fluzz::server {

struct ListenSocket {
  int fd = -1;   // owned by the caller
  int port = 0;  // the bound port (the chosen one when 0 was asked for)
};

// Opens a TCP socket listening on host:port (port 0: any free port) with the largest accept
// backlog the system allows. SO_REUSEADDR lets a restarted server take its port back while old
// connections linger in TIME_WAIT, but unlike SO_REUSEPORT it refuses a port that another
// process listens on, so two servers never split one address between them. Throws
// std::runtime_error naming the address and the system's reason.
ListenSocket openListenSocket(const std::string& host, int port, bool tcpNoDelay);

// The backlog passed to listen(): net.core.somaxconn where the system publishes it, else SOMAXCONN.
int maxListenBacklog();

}  // namespace fluzz::server
