/*
 * Implements a small client for the bus. Each BusClient owns one Unix sequenced-packet socket
 * descriptor, or -1 when unconnected, and closes it on destruction, on close(), or when moved
 * over. send() writes one packet and receive() reads one within a time limit. Converse and
 * OpenInterface use these for one-shot command lines and interface connections.
 * ParseInterfaceLine, ParseHex and ToText turn the text answers into fields and bytes.
 */
#include "BusClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

namespace r931::sim::test {

BusClient::~BusClient() {
  close();
}

// The moved-from client is left at -1, so only one destructor closes the descriptor.
BusClient::BusClient(BusClient&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

BusClient& BusClient::operator=(BusClient&& other) noexcept {
  // Without the self check, close() would shut the descriptor this object is about to keep.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool BusClient::connect(const std::string& socketPath) {
  close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Room is needed for the terminating NUL, so a path exactly as long as sun_path fails.
  if (socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // SOCK_SEQPACKET keeps message boundaries, so each send arrives as one message and each recv
  // returns one.
  fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close();
    return false;
  }
  return true;
}

bool BusClient::send(std::string_view text) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE; a short
  // write also counts as failure.
  return fd_ >= 0 &&
         ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool BusClient::send(std::span<const std::uint8_t> bytes) {
  return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(bytes.size());
}

BusClient::Received BusClient::receive(std::vector<std::uint8_t>& message,
                                       std::chrono::milliseconds limit) {
  // Cleared first, so the caller sees an empty message on every outcome except Message.
  message.clear();
  if (fd_ < 0) return Received::Closed;
  pollfd entry{fd_, POLLIN, 0};
  const int ready = ::poll(&entry, 1, static_cast<int>(limit.count()));
  if (ready == 0) return Received::TimedOut;
  std::vector<std::uint8_t> buffer(65537);
  // One recv reads one whole packet; the buffer is sized to take a message of up to 65537 bytes.
  const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
  // 0 is the server's orderly shutdown.
  if (got <= 0) return Received::Closed;
  buffer.resize(static_cast<std::size_t>(got));
  message = std::move(buffer);
  return Received::Message;
}

bool BusClient::readable() {
  pollfd entry{fd_, POLLIN, 0};
  // poll ignores a negative descriptor, so an unconnected client reports false.
  return ::poll(&entry, 1, 0) > 0;
}

void BusClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::vector<std::string>> Converse(const std::string& socketPath,
                                                 std::string_view line) {
  BusClient client;
  if (!client.connect(socketPath) || !client.send(line)) return std::nullopt;
  std::vector<std::string> answers;
  std::vector<std::uint8_t> message;
  for (;;) {
    const auto got = client.receive(message);
    // Reading stops at the close; a timeout adds the "<timeout>" marker and ends the list there.
    if (got == BusClient::Received::Closed) return answers;
    if (got == BusClient::Received::TimedOut) {
      answers.push_back("<timeout>");
      return answers;
    }
    answers.push_back(ToText(message));
  }
}

BusClient OpenInterface(const std::string& socketPath, const std::string& path,
                        std::string_view mode) {
  BusClient client;
  std::vector<std::uint8_t> answer;
  // Any failure, including an answer other than "OK", leaves the returned client closed.
  if (!client.connect(socketPath) || !client.send("OPEN " + path + " " + std::string(mode)) ||
      client.receive(answer) != BusClient::Received::Message || ToText(answer) != "OK")
    client.close();
  return client;
}

std::optional<std::map<std::string, std::string>> ParseInterfaceLine(const std::string& line) {
  if (!line.starts_with("IFACE ")) return std::nullopt;
  std::map<std::string, std::string> fields;
  std::size_t at = 6;
  // Using <= lets the field after the last space be read. A trailing or doubled space yields an
  // empty field and rejects the line. "IFACE a=1 b=2" gives {a:1, b:2}, and the loop ends when at
  // reaches size+1.
  while (at <= line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string field = line.substr(at, end - at);
    const std::size_t equals = field.find('=');
    // An empty key is rejected; an empty value such as "a=" is kept.
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    // A repeated key rejects the whole line.
    if (!fields.emplace(field.substr(0, equals), field.substr(equals + 1)).second)
      return std::nullopt;
    at = end + 1;
  }
  return fields;
}

std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Odd lengths are rejected. "0aFF" gives {0x0A, 0xFF}, and an empty string gives an empty
  // vector.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::string ToText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace r931::sim::test
