/*
 * Walks the process's descriptor table, keeps connected IPv4 sockets whose port matches at the
 * chosen end, and reads the option from each.
 */
#include "tcp_connections.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace quarn::test {

std::vector<bool> connections_nodelay(int port, ConnectionEnd end) {
  std::vector<bool> nodelay;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // Entry names are decimal descriptor numbers; the iterator's own directory is listed too and
    // fails S_ISSOCK.
    const int fd = std::stoi(entry.path().filename().string());
    struct stat facts {};
    sockaddr_in local{}, peer{};
    socklen_t local_size = sizeof local, peer_size = sizeof peer;
    // A listener has no peer, and is left out by that.
    if (fstat(fd, &facts) != 0 || !S_ISSOCK(facts.st_mode) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 || local.sin_family != AF_INET ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0)
      continue;
    // With both ends in this process, a connection to port 8080 is two sockets: the accepted one
    // has 8080 locally, the client's as peer.
    if (ntohs(end == ConnectionEnd::server ? local.sin_port : peer.sin_port) != port) continue;
    int on = 0;
    socklen_t on_size = sizeof on;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &on_size) == 0) nodelay.push_back(on != 0);
  }
  return nodelay;
}

}  // namespace quarn::test
