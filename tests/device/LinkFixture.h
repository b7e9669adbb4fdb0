#pragma once

// A DeviceLink connected to a scripted connection, with the EndTransfer
// pause recorded instead of slept.

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <vector>

#include "NullBackend.h"
#include "ScriptedConnection.h"
#include "device/DeviceLink.h"

namespace r931::testing {

class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture() {
    auto connection = std::make_unique<ScriptedConnection>();
    conn = connection.get();
    link.device().handle = std::move(connection);
    link.connected = true;
    link.setSleeper([this](std::chrono::milliseconds d) {
      pauses.push_back(d);
      writesAtPause.push_back(conn->writes().size());
    });
  }

  // A mouse that accepts every request and answers reads with payload byte
  // i = low byte of (offset + i) + command.
  void AnswerEverything(std::uint8_t status = 0x01) {
    conn->setResponder([status](const Report& request) -> std::optional<Report> {
      std::vector<std::uint8_t> payload(56);
      const unsigned offset = request[5] | (request[6] << 8);
      for (unsigned i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(offset + i + request[3]);
      return MakeReply(request, status, payload);
    });
  }

  NullBackend backend;
  DeviceLink link{backend};
  ScriptedConnection* conn = nullptr;
  std::vector<std::chrono::milliseconds> pauses;
  std::vector<std::size_t> writesAtPause;
};

// 64 bytes: head, then zeros.
inline Report Frame64(std::initializer_list<std::uint8_t> head) {
  Report bytes(head);
  bytes.resize(64, 0);
  return bytes;
}

// A 64-byte reply with the given status and payload bytes from byte 8.
inline Report ReplyWith(std::uint8_t status, std::initializer_list<std::uint8_t> payload = {}) {
  Report reply = Frame64({0x04, 0, 0, 0, 0, 0, 0, status});
  std::copy(payload.begin(), payload.end(), reply.begin() + 8);
  return reply;
}

}  // namespace r931::testing
