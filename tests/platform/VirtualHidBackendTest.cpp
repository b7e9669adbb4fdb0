/*
 * Tests VirtualHidBackend against a ScriptedBusServer on a Unix socket path, whose callback gets
 * each command text and answers with SendText messages. Listing sends LIST and reads IFACE lines
 * until END. Probing and opening send PROBE and OPEN. An opened device then exchanges raw reports,
 * one per message, over that connection. The tests read what reached the server through
 * commands(). For opened devices the callback returns true, and the test then takes the server's
 * end through kept() to send reports and through closeKept() to end the connection.
 * ParseInterfaceLine is also checked alone against a table of lines.
 */
#include "platform/hid/VirtualHidBackend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <thread>

#include "ScriptedBusServer.h"

namespace r931::hid {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedBusServer;
using testing::SendText;
using testing::TempSocketPath;

// Upper bound for waits that should end at once, so a hang fails the test instead of blocking it.
constexpr auto kLongWait = 10s;

TEST(VirtualHidBackend, NothingListeningMeansNoInterfaces) {
  // Unlinked first so this path names no file at all, unlike the refusing path below.
  const std::string missing = TempSocketPath("missing");
  ::unlink(missing.c_str());
  // A socket file whose server is gone refuses connections.
  const std::string refusing = TempSocketPath("refusing");
  {
    ScriptedBusServer gone(refusing, [](int, const std::string&) { return false; });
  }
  // Binding without listen leaves a socket file at the path with nothing accepting on it, so a
  // connect there is refused rather than finding no file.
  const int stale = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, refusing.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);

  // The third path is longer than sockaddr_un's sun_path can hold, so it cannot name a reachable
  // socket.
  for (const std::string& path : {missing, refusing, std::string(200, 'x')}) {
    SCOPED_TRACE(path);
    VirtualHidBackend bus(path);
    // Starts with one entry so the test also shows that list() clears what the caller passed in.
    std::vector<InterfaceInfo> list(1);
    // A bus that cannot be reached still counts as a successful listing, just an empty one, while
    // open gives null and probe false.
    EXPECT_TRUE(bus.list(list, {}));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(bus.open("mouse0-cfg", Access::ReadWrite), nullptr);
    EXPECT_FALSE(bus.probe("mouse0-cfg"));
  }
  ::unlink(refusing.c_str());
}

// Only two of the seven messages before END survive. Keys may come in any order, hex digits in
// either case, and an unknown key such as colour is ignored. A non-hex vid, a missing path, an
// odd-length desc, a non-IFACE line and an oversized message are each dropped without ending the
// listing.
TEST(VirtualHidBackend, ListReadsFieldsInAnyOrderAndSkipsBrokenLines) {
  ScriptedBusServer server(TempSocketPath("list"), [](int fd, const std::string& command) {
    if (command != "LIST") return false;
    SendText(fd,
             "IFACE path=mouse0-cfg vid=0c45 pid=6654 version=0120 usage_page=ff1c usage=0092 "
             "in=64 out=64 desc=061CFF0992a101");
    SendText(fd,
             "IFACE desc=050c in=3 usage=0001 colour=blue usage_page=000C version=0120 "
             "pid=6654 out=0 vid=0C45 path=mouse0-cc");
    SendText(fd, "IFACE path=bad-vid vid=zz45 pid=6654 usage_page=ff1c usage=0092");
    SendText(fd, "IFACE vid=0c45 pid=6654 usage_page=ff1c usage=0092");  // no path
    SendText(fd, "IFACE path=odd-desc vid=0c45 pid=6654 usage_page=1 usage=2 desc=abc");
    SendText(fd, "HELLO");
    // Longer than any bus message may be: cut short it would look valid.
    SendText(fd, "IFACE path=huge12 vid=0c45 pid=6654 usage_page=ff1c usage=0092 desc=" +
                     std::string(70000, '0'));
    SendText(fd, "END");
    return false;
  });
  VirtualHidBackend bus(TempSocketPath("list"));
  std::vector<InterfaceInfo> list;
  ASSERT_TRUE(bus.list(list, {}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path, "mouse0-cfg");
  EXPECT_EQ(list[0].vendorId, 0x0C45);
  EXPECT_EQ(list[0].productId, 0x6654);
  EXPECT_EQ(list[0].version, 0x0120);
  EXPECT_EQ(list[0].usagePage, 0xFF1C);
  EXPECT_EQ(list[0].usage, 0x0092);
  EXPECT_EQ(list[0].inputReportLength, 64);
  EXPECT_EQ(list[0].outputReportLength, 64);
  EXPECT_EQ(list[0].reportDescriptor,
            (std::vector<std::uint8_t>{0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01}));
  EXPECT_EQ(list[1].path, "mouse0-cc");
  EXPECT_EQ(list[1].vendorId, 0x0C45);
  EXPECT_EQ(list[1].usagePage, 0x000C);
  EXPECT_EQ(list[1].inputReportLength, 3);
  EXPECT_EQ(list[1].outputReportLength, 0);
  // in and out parse as decimal while vid and usage_page parse as hex: in=3 gives 3 and in=64
  // gives 64, but usage_page=000C gives 0x000C.
  EXPECT_EQ(list[1].reportDescriptor, (std::vector<std::uint8_t>{0x05, 0x0C}));
  // One list() call sends exactly one LIST command.
  EXPECT_EQ(server.commands(), (std::vector<std::string>{"LIST"}));
}

// Without END the IFACE line already received is discarded, yet list() still reports success with
// an empty list.
TEST(VirtualHidBackend, ListWithoutEndIsNoInterfaces) {
  ScriptedBusServer server(TempSocketPath("noend"), [](int fd, const std::string&) {
    SendText(fd, "IFACE path=a vid=1 pid=2 usage_page=3 usage=4");
    return false;  // closes before END
  });
  VirtualHidBackend bus(TempSocketPath("noend"));
  std::vector<InterfaceInfo> list;
  EXPECT_TRUE(bus.list(list, {}));
  EXPECT_TRUE(list.empty());
}

// The server answers OK only to commands containing " here", so PROBE here succeeds while PROBE
// gone gets ERR.
TEST(VirtualHidBackend, ProbeAndOpenFollowTheAnswer) {
  ScriptedBusServer server(TempSocketPath("probe"), [](int fd, const std::string& command) {
    SendText(fd, command.find(" here") != std::string::npos ? "OK" : "ERR no such interface");
    return false;
  });
  VirtualHidBackend bus(TempSocketPath("probe"));
  EXPECT_TRUE(bus.probe("here"));
  EXPECT_FALSE(bus.probe("gone"));
  // Neither a name with a space nor an empty name is sent. commands() below lists no PROBE for
  // them, so they fail before the bus is asked.
  EXPECT_FALSE(bus.probe("two words"));
  EXPECT_FALSE(bus.probe(""));
  EXPECT_EQ(bus.open("gone", Access::Read), nullptr);
  // Access::Read becomes the r suffix of OPEN, as ReadWrite becomes rw in the fixture's first
  // test.
  EXPECT_EQ(server.commands(),
            (std::vector<std::string>{"PROBE here", "PROBE gone", "OPEN gone r"}));
}

// Each test gets a fresh server that answers OK to OPEN and returns true, which leaves the
// connection for kept(). Any other command gets no answer.
class VirtualConnectionTest : public ::testing::Test {
 protected:
  VirtualConnectionTest()
      : server_(TempSocketPath("open"),
                [](int fd, const std::string& command) {
                  if (command.rfind("OPEN ", 0) != 0) return false;
                  SendText(fd, "OK");
                  return true;
                }),
        bus_(TempSocketPath("open")) {}

  ScriptedBusServer server_;
  VirtualHidBackend bus_;
};

TEST_F(VirtualConnectionTest, ReportsTravelAsMessages) {
  auto device = bus_.open("mouse0-cfg", Access::ReadWrite);
  ASSERT_NE(device, nullptr);
  const int peer = server_.kept();
  EXPECT_EQ(server_.commands(), (std::vector<std::string>{"OPEN mouse0-cfg rw"}));

  std::vector<std::uint8_t> request(64, 0);
  request[0] = 0x04;
  request[3] = 0x03;
  // write() sends the 64-byte report as one message, so one recv with a 128-byte buffer gets
  // exactly 64 bytes.
  ASSERT_EQ(device->write(request, kLongWait), IoStatus::Ok);
  std::array<std::uint8_t, 128> received{};
  ASSERT_EQ(::recv(peer, received.data(), received.size(), 0), 64);
  EXPECT_TRUE(std::equal(request.begin(), request.end(), received.begin()));

  std::array<std::uint8_t, 64> reply{};
  std::size_t got = 0;
  // With nothing queued, a 0 ms read returns at once and a 20 ms read returns after its wait. Both
  // give TimedOut, and neither consumes anything.
  EXPECT_EQ(device->read(reply, got, 0ms), IoStatus::TimedOut);
  EXPECT_EQ(device->read(reply, got, 20ms), IoStatus::TimedOut);
  // The three-byte reply arrives as one message. read sets got to 3 and copies the bytes to the
  // front of reply.
  SendText(peer, std::string("\x04\x01\x02", 3));
  ASSERT_EQ(device->read(reply, got, kLongWait), IoStatus::Ok);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(reply[0], 0x04);
  EXPECT_EQ(reply[2], 0x02);

  // A longer report than the buffer is cut to the buffer.
  SendText(peer, std::string(100, '\x04'));
  ASSERT_EQ(device->read(reply, got, kLongWait), IoStatus::Ok);
  EXPECT_EQ(got, 64u);
}

// abort() may run before the reader thread reaches read(), so the expected Aborted status must
// hold for a read begun after abort as well as for one already waiting.
TEST_F(VirtualConnectionTest, AbortEndsAWaitingRead) {
  auto device = bus_.open("mouse0-cc", Access::Read);
  ASSERT_NE(device, nullptr);
  IoStatus status = IoStatus::Ok;
  std::thread reader([&] {
    std::array<std::uint8_t, 3> buffer{};
    std::size_t got = 0;
    // std::nullopt means no time limit, so without abort this read would wait for data
    // indefinitely.
    status = device->read(buffer, got, std::nullopt);
  });
  device->abort();
  reader.join();
  EXPECT_EQ(status, IoStatus::Aborted);
  EXPECT_EQ(device->write(std::vector<std::uint8_t>{0x03, 0, 0}, kLongWait), IoStatus::Failed)
      << "opened for reading only";
}

// Once the server closes the kept connection, a read waiting with no limit ends Failed. A later 0
// ms read is Failed rather than TimedOut, and so is a write.
TEST_F(VirtualConnectionTest, ServerClosingFailsEveryLaterCall) {
  auto device = bus_.open("mouse0-cfg", Access::ReadWrite);
  ASSERT_NE(device, nullptr);
  server_.kept();
  IoStatus status = IoStatus::Ok;
  std::thread reader([&] {
    std::array<std::uint8_t, 64> buffer{};
    std::size_t got = 0;
    status = device->read(buffer, got, std::nullopt);
  });
  server_.closeKept();
  reader.join();
  EXPECT_EQ(status, IoStatus::Failed);
  std::array<std::uint8_t, 64> buffer{};
  std::size_t got = 0;
  EXPECT_EQ(device->read(buffer, got, 0ms), IoStatus::Failed);
  EXPECT_EQ(device->write(std::vector<std::uint8_t>(64, 4), kLongWait), IoStatus::Failed);
}

// gone() looks at the connection, not at queued data. It stays false while the connection is open
// with an unread reply, and turns true once the server closes it, with the reply still unread.
TEST_F(VirtualConnectionTest, ClosedByTheServerIsGoneBeforeAnyCallFails) {
  auto device = bus_.open("mouse0-cfg", Access::ReadWrite);
  ASSERT_NE(device, nullptr);
  const int peer = server_.kept();
  SendText(peer, std::string("\x04\x01", 2));  // a reply still queued
  EXPECT_FALSE(device->gone());
  server_.closeKept();
  EXPECT_TRUE(device->gone());
  EXPECT_TRUE(device->gone()) << "and stays gone";
}

// Each row runs one list() on the same backend. An empty filter admits all three, a vendor alone
// admits a and b, vendor plus product admits only a, and a product alone admits a and c. An
// unmatched vendor gives an empty list but still succeeds. Entries keep the server's order.
TEST(VirtualHidBackend, ListingKeepsOnlyWhatTheFilterAdmits) {
  ScriptedBusServer server(TempSocketPath("filter"), [](int fd, const std::string&) {
    SendText(fd, "IFACE path=a vid=0c45 pid=6654 usage_page=ff1c usage=0092");
    SendText(fd, "IFACE path=b vid=0c45 pid=0001 usage_page=1 usage=2");
    SendText(fd, "IFACE path=c vid=046d pid=6654 usage_page=1 usage=6");
    SendText(fd, "END");
    return false;
  });
  VirtualHidBackend bus(TempSocketPath("filter"));
  const struct {
    ListFilter filter;
    std::vector<std::string> paths;
  } rows[] = {
      {{}, {"a", "b", "c"}},        {{0x0C45, std::nullopt}, {"a", "b"}},
      {{0x0C45, 0x6654}, {"a"}},    {{std::nullopt, 0x6654}, {"a", "c"}},
      {{0x1234, std::nullopt}, {}},
  };
  for (const auto& row : rows) {
    std::vector<InterfaceInfo> list;
    ASSERT_TRUE(bus.list(list, row.filter));
    std::vector<std::string> paths;
    for (const auto& entry : list) paths.push_back(entry.path);
    EXPECT_EQ(paths, row.paths);
  }
}

// ParseInterfaceLine alone accepts a trailing newline and a bare word without =. It refuses a
// non-IFACE line, a missing usage, a five-digit hex vid, a negative length, a length of 70000 and
// a desc with a non-hex digit.
TEST(VirtualInterfaceLine, Table) {
  const struct {
    const char* name;
    const char* line;
    bool ok;
  } rows[] = {
      {"minimal", "IFACE path=p vid=1 pid=2 usage_page=3 usage=4", true},
      {"newline", "IFACE path=p vid=1 pid=2 usage_page=3 usage=4\n", true},
      {"notIface", "END", false},
      {"missingUsage", "IFACE path=p vid=1 pid=2 usage_page=3", false},
      {"hexTooLong", "IFACE path=p vid=10000 pid=2 usage_page=3 usage=4", false},
      {"negativeLength", "IFACE path=p vid=1 pid=2 usage_page=3 usage=4 in=-1", false},
      {"lengthTooLarge", "IFACE path=p vid=1 pid=2 usage_page=3 usage=4 in=70000", false},
      {"badDesc", "IFACE path=p vid=1 pid=2 usage_page=3 usage=4 desc=0g", false},
      {"bareWord", "IFACE path=p vid=1 pid=2 usage_page=3 usage=4 extra", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    InterfaceInfo info;
    EXPECT_EQ(ParseInterfaceLine(row.line, info), row.ok);
    // For accepted rows, path and usage are checked so that a line that parses true is also shown
    // to fill info.
    if (row.ok) {
      EXPECT_EQ(info.path, "p");
      EXPECT_EQ(info.usage, 4);
    }
  }
}

}  // namespace
}  // namespace r931::hid
