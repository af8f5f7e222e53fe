#include "lib/listen_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace fluzz::server {

int maxListenBacklog() {
  std::ifstream in("/proc/sys/net/core/somaxconn");
  int value = 0;
  if (in >> value && value > 0) return value;
  return SOMAXCONN;
}

ListenSocket openListenSocket(const std::string& host, int port, bool tcpNoDelay) {
  const std::string where = host + ":" + std::to_string(port);
  if (port < 0 || port > 65535) throw std::runtime_error("cannot listen on " + where + ": no such port");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) throw std::runtime_error("cannot listen on " + where + ": " + gai_strerror(rc));
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, &freeaddrinfo);

  const int backlog = maxListenBacklog();
  std::string reason = "no usable address";
  for (const addrinfo* a = found; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      reason = std::system_category().message(errno);
      continue;
    }
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Accepted connections inherit this, so an answer's body does not wait for the client's
    // delayed acknowledgement of its headers.
    if (tcpNoDelay) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
      reason = std::system_category().message(errno);
      ::close(fd);
      continue;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    int boundPort = port;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
      if (bound.ss_family == AF_INET) boundPort = ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
      if (bound.ss_family == AF_INET6)
        boundPort = ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port);
    }
    return {fd, boundPort};
  }
  throw std::runtime_error("cannot listen on " + where + ": " + reason);
}

}  // namespace fluzz::server
