/*
 * Tests the simulated mouse's bus server from outside, using only the raw BusClient. Each fixture
 * test starts a SimulatedMouse on a socket path of its own, then checks the LIST, PROBE and OPEN
 * command lines and the report exchange on opened interfaces. Further tests cover several
 * connections and threads at once, and faults injected through faults(). The last group covers
 * unplug and plug, stop, and start refusing unusable or live socket paths. Request builds request
 * frames. The tests check replies byte by byte against the firmware state, and the server's report
 * log for what it received.
 */
#include "simmouse/SimulatedMouse.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "BusClient.h"
#include "RequestFrames.h"

namespace r931::sim {
namespace {

using test::BusClient;
using test::Converse;
using test::Frame;
using test::kPatience;
using test::OpenInterface;
using test::Request;
using test::ToText;

std::string UniqueSocketPath() {
  // The process id keeps parallel test processes apart, and the counter keeps tests within one
  // process apart.
  static std::atomic<int> counter{0};
  return "/tmp/r931sim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         ".sock";
}

bool PathExists(const std::string& path) {
  struct stat info;
  // lstat tests the path itself, so a socket file or a dangling link counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

class BusServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A failed start stops the test here, with the server's error text.
    ASSERT_TRUE(mouse.start(&error)) << error;
  }

  std::string cfgPath() const { return mouse.interfacePath(InterfaceKind::Configuration); }
  std::string ccPath() const { return mouse.interfacePath(InterfaceKind::ConsumerControl); }

  BusClient openCfg() { return OpenInterface(socket, cfgPath()); }

  // One request and the reply to it on connection.
  std::vector<std::uint8_t> transact(BusClient& connection, const Frame& request) {
    std::vector<std::uint8_t> reply;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(connection.send(request));
    EXPECT_EQ(connection.receive(reply), BusClient::Received::Message);
    return reply;
  }

  std::string socket = UniqueSocketPath();
  // Declared after socket, so the path is already built when the mouse is constructed. The prefix
  // "r931sim" names the interfaces, such as "r931sim-cfg".
  SimulatedMouse mouse{{socket, "r931sim", kDefaultVersion}};
};

TEST_F(BusServer, ListShowsThreeInterfacesThenEndThenCloses) {
  // The version is set before listing and must come back as four hex digits, "0118".
  mouse.setVersion(0x0118);
  const auto answers = Converse(socket, "LIST\n");
  ASSERT_TRUE(answers);
  // Three IFACE lines and END.
  ASSERT_EQ(answers->size(), 4u);
  EXPECT_EQ(answers->back(), "END");  // Converse returns only after the server closed

  const auto& expected = MouseInterfaces();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE((*answers)[i]);
    const auto fields = test::ParseInterfaceLine((*answers)[i]);
    ASSERT_TRUE(fields);
    // Nine fields: path, vid, pid, version, usage_page, usage, in, out and desc.
    EXPECT_EQ(fields->size(), 9u);
    EXPECT_EQ(fields->at("path"), "r931sim" + expected[i].suffix);
    EXPECT_EQ(fields->at("vid"), "0c45");
    EXPECT_EQ(fields->at("pid"), "6654");
    EXPECT_EQ(fields->at("version"), "0118");
    EXPECT_EQ(std::stoul(fields->at("usage_page"), nullptr, 16), expected[i].usagePage);
    // usage_page is written zero-padded to four digits.
    EXPECT_EQ(fields->at("usage_page").size(), 4u);
    EXPECT_EQ(std::stoul(fields->at("usage"), nullptr, 16), expected[i].usage);
    EXPECT_EQ(fields->at("in"), std::to_string(expected[i].inputLength));
    EXPECT_EQ(fields->at("out"), std::to_string(expected[i].outputLength));
    const auto descriptor = test::ParseHex(fields->at("desc"));
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(*descriptor, expected[i].descriptor);
  }
  // The lines after the loop pin the literal text for the configuration and consumer-control
  // interfaces, beyond matching MouseInterfaces().
  const auto cfg = test::ParseInterfaceLine((*answers)[0]);
  EXPECT_EQ(cfg->at("usage_page"), "ff1c");
  EXPECT_EQ(cfg->at("usage"), "0092");
  EXPECT_EQ(cfg->at("in"), "64");
  EXPECT_EQ(cfg->at("out"), "64");
  EXPECT_TRUE(cfg->at("desc").starts_with("061cff0992a101"));
  const auto cc = test::ParseInterfaceLine((*answers)[1]);
  EXPECT_EQ(cc->at("usage_page"), "000c");
  EXPECT_EQ(cc->at("in"), "3");
}

TEST_F(BusServer, CommandLinesGetTheirAnswers) {
  const struct {
    const char* line;
    const char* answer;
  } rows[] = {
      {"PROBE r931sim-cfg", "OK"},
      {"PROBE r931sim-mouse\n", "OK"},
      {"PROBE r931sim-nothing", "ERR no such interface"},
      {"PROBE", "ERR usage: PROBE <path>"},
      {"OPEN r931sim-nothing rw", "ERR no such interface"},
      {"OPEN r931sim-cfg", "ERR usage: OPEN <path> <r|rw>"},
      {"OPEN r931sim-cfg w", "ERR usage: OPEN <path> <r|rw>"},
      {"LIST extra", "ERR usage: LIST"},
      {"list", "ERR unknown command"},
      {"HELLO", "ERR unknown command"},
      {"\x01\x02garbage", "ERR unknown command"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const auto answers = Converse(socket, row.line);
    ASSERT_TRUE(answers);
    // Each line gets exactly one answer, after which the server closes the connection.
    EXPECT_EQ(*answers, std::vector<std::string>{row.answer});  // one answer, then closed
  }
}

TEST_F(BusServer, OpenAnswersOkAndCarriesReports) {
  BusClient cfg;
  ASSERT_TRUE(cfg.connect(socket));
  ASSERT_TRUE(cfg.send("OPEN r931sim-cfg rw\n"));
  std::vector<std::uint8_t> answer;
  ASSERT_EQ(cfg.receive(answer), BusClient::Received::Message);
  EXPECT_EQ(ToText(answer), "OK");
  DeviceInfo info{};
  // Setting the first, a middle and the 35th byte checks that the reply carries the whole 35-byte
  // block in place.
  info[0] = 0x5A;
  info[6] = 32;
  info[34] = 0xA5;
  mouse.firmware().setDeviceInfo(info);

  const Frame request = Request(3, 35, 0);
  const auto reply = transact(cfg, request);
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 7),
            std::vector<std::uint8_t>({0x04, 0x26, 0x00, 0x03, 0x23, 0x00, 0x00}));
  EXPECT_EQ(reply[7], 0x01);
  EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 8, reply.begin() + 43),
            std::vector<std::uint8_t>(info.begin(), info.end()));
}

TEST_F(BusServer, StatusOfRequestsOverTheBus) {
  BusClient cfg = openCfg();
  ASSERT_TRUE(cfg.connected());
  Frame badChecksum = Request(3, 35, 0);
  // Flipping one bit of byte 1 breaks the checksum.
  badChecksum[1] ^= 0x01;
  Frame command13{};
  // Report id 4 with command 13 in byte 3 and every other byte zero.
  command13[0] = 4;
  command13[3] = 13;
  const struct {
    const char* name;
    Frame request;
    std::uint8_t status;
  } rows[] = {
      {"bad checksum", badChecksum, 0xFF},
      {"outside device info", Request(3, 35, 10), 0xFE},
      {"outside mode records", Request(5, 56, 320), 0xFE},
      {"unknown command", Request(30, 0, 0), 0xFE},
      {"command 13 without checksum", command13, 0x01},
      {"begin transfer", Request(1, 0, 0), 0x01},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto reply = transact(cfg, row.request);
    ASSERT_EQ(reply.size(), 64u);
    // Every reply, whatever its status, repeats the request's first 7 bytes.
    EXPECT_TRUE(std::equal(row.request.begin(), row.request.begin() + 7, reply.begin()));
    EXPECT_EQ(reply[7], row.status);
  }
}

TEST_F(BusServer, ProfileTablesReadBackThroughEachWindow) {
  for (std::size_t p = 0; p < 5; ++p) {
    SettingsImage table;
    // Values wrap past 255, so profile 4 runs from 200 up through 255 and then 0 onward.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(p * 50 + i);
    mouse.firmware().setProfileTable(p, table);
  }
  BusClient cfg = openCfg();
  ASSERT_TRUE(cfg.connected());
  for (std::size_t p = 0; p < 5; ++p) {
    SCOPED_TRACE("profile " + std::to_string(p));
    SettingsImage read{};
    for (std::size_t k = 0; k < 512; k += 56) {
      // Chunks of 56 bytes: k runs 0, 56, … 504, and the last chunk is 512 − 504 = 8 bytes.
      const std::size_t length = std::min<std::size_t>(56, 512 - k);
      const auto reply = transact(cfg, Request(8, static_cast<std::uint8_t>(length),
                                               static_cast<std::uint16_t>(126 * p + k)));
      ASSERT_EQ(reply.size(), 64u);
      ASSERT_EQ(reply[7], 0x01);
      std::copy_n(reply.begin() + 8, length, read.begin() + static_cast<std::ptrdiff_t>(k));
    }
    EXPECT_EQ(read, mouse.firmware().profileTable(p));
  }
}

TEST_F(BusServer, SeveralConnectionsEachGetTheirOwnReplies) {
  BusClient first = openCfg();
  BusClient second = openCfg();
  BusClient listener = OpenInterface(socket, ccPath(), "r");
  ASSERT_TRUE(first.connected() && second.connected() && listener.connected());
  ASSERT_TRUE(first.send(Request(3, 35, 0)));
  ASSERT_TRUE(second.send(Request(5, 56, 0)));
  std::vector<std::uint8_t> reply;
  // The second connection's reply is read first, so replies are routed per connection and not kept
  // in one order across connections.
  ASSERT_EQ(second.receive(reply), BusClient::Received::Message);
  EXPECT_EQ(reply[3], 5);
  ASSERT_EQ(first.receive(reply), BusClient::Received::Message);
  EXPECT_EQ(reply[3], 3);
  EXPECT_FALSE(listener.readable());  // replies never go to other connections
}

TEST_F(BusServer, OddReportsAreLoggedButNotAnswered) {
  BusClient cfg = openCfg();
  BusClient readOnly = OpenInterface(socket, cfgPath(), "r");
  BusClient cc = OpenInterface(socket, ccPath(), "rw");
  ASSERT_TRUE(cfg.connected() && readOnly.connected() && cc.connected());
  Frame otherId = Request(3, 35, 0);
  otherId[0] = 5;
  const std::vector<std::uint8_t> shortReport(10, 0x04);
  // Four reports the server logs but does not answer: one too short, one with report id 5, one on
  // a read-only connection, and one on the consumer-control interface.
  ASSERT_TRUE(cfg.send(shortReport));
  ASSERT_TRUE(cfg.send(otherId));
  ASSERT_TRUE(readOnly.send(Request(7, 8, 0)));
  ASSERT_TRUE(cc.send(Request(3, 35, 0)));
  // All four must be logged before the next request is sent, so the answered one comes last.
  ASSERT_TRUE(mouse.log().waitForSize(4, kPatience));
  // The connection still works and the next reply answers the next request.
  const auto reply = transact(cfg, Request(5, 1, 0));
  EXPECT_EQ(reply[3], 5);
  EXPECT_EQ(reply[7], 0x01);
  EXPECT_FALSE(readOnly.readable());
  EXPECT_FALSE(cc.readable());

  // Reports from one connection keep their order; connections may interleave.
  const auto log = mouse.log().snapshot();
  ASSERT_EQ(log.size(), 5u);
  auto position = [&](const std::string& path, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].path == path && log[i].bytes == bytes) return i;
    return log.size();
  };
  auto bytesOf = [](const Frame& frame) {
    return std::vector<std::uint8_t>(frame.begin(), frame.end());
  };
  const std::size_t shortAt = position("r931sim-cfg", shortReport);
  const std::size_t otherIdAt = position("r931sim-cfg", bytesOf(otherId));
  EXPECT_LT(shortAt, otherIdAt);
  EXPECT_LT(otherIdAt, log.size());
  // The read-only connection was opened on the configuration path, so its report is logged under
  // r931sim-cfg.
  EXPECT_LT(position("r931sim-cfg", bytesOf(Request(7, 8, 0))), log.size());
  EXPECT_LT(position("r931sim-cc", bytesOf(Request(3, 35, 0))), log.size());
  EXPECT_EQ(position("r931sim-cfg", bytesOf(Request(5, 1, 0))), 4u);
  mouse.log().clear();
  EXPECT_EQ(mouse.log().size(), 0u);
}

TEST_F(BusServer, DpiButtonMovesStageAndAnnouncesOnEveryConsumerConnection) {
  BusClient listeners[] = {OpenInterface(socket, ccPath(), "r"),
                           OpenInterface(socket, ccPath(), "r")};
  BusClient cfg = openCfg();
  ASSERT_TRUE(listeners[0].connected() && listeners[1].connected() && cfg.connected());
  // The press returns the new DPI stage, here 2.
  EXPECT_EQ(mouse.pressDpiButton(), std::optional<std::uint8_t>(2));
  for (auto& listener : listeners) {
    std::vector<std::uint8_t> report;
    ASSERT_EQ(listener.receive(report), BusClient::Received::Message);
    // Each consumer-control connection gets a press report and then a release report.
    EXPECT_EQ(report, std::vector<std::uint8_t>({0x03, 0x01, 0x04}));
    ASSERT_EQ(listener.receive(report), BusClient::Received::Message);
    EXPECT_EQ(report, std::vector<std::uint8_t>({0x03, 0x00, 0x00}));
  }
  EXPECT_FALSE(cfg.readable());
  const auto reply = transact(cfg, Request(5, 56, 0));
  // Mode record data starts at byte 8, so byte 19 of the record is reply[27]; it holds the stage
  // just set.
  EXPECT_EQ(reply[8 + 19], 2);
}

TEST_F(BusServer, DroppedReplyIsLostButTheRequestTakesEffect) {
  BusClient cfg = openCfg();
  ASSERT_TRUE(cfg.connected());
  mouse.faults().dropReplies(1);
  // Byte 0 is 0x42 and the rest are zero; the request writes one byte at address 0.
  const std::uint8_t payload[56] = {0x42};
  ASSERT_TRUE(cfg.send(Request(9, 1, 0, payload)));
  // The next reply on the connection answers the next request.
  const auto reply = transact(cfg, Request(5, 56, 0));
  EXPECT_EQ(reply[3], 5);
  EXPECT_EQ(mouse.firmware().profileTable(0)[0], 0x42);
  // The dropped exchange is still logged, so the log holds the write and the read.
  EXPECT_EQ(mouse.log().size(), 2u);
}

TEST_F(BusServer, LateReplyArrivesLaterOnTheSameConnection) {
  BusClient cfg = openCfg();
  ASSERT_TRUE(cfg.connected());
  mouse.faults().delayReplies(std::chrono::milliseconds(2000), 1);
  ASSERT_TRUE(cfg.send(Request(3, 35, 0)));
  ASSERT_TRUE(cfg.send(Request(5, 1, 0)));  // a retry would come meanwhile
  // Both requests are handled; on time, the first reply would have gone out
  // before the second request was even looked at.
  ASSERT_TRUE(mouse.log().waitForSize(2, kPatience));
  EXPECT_FALSE(cfg.readable());
  std::vector<std::uint8_t> reply;
  ASSERT_EQ(cfg.receive(reply), BusClient::Received::Message);
  EXPECT_EQ(reply[3], 3);  // replies keep the order of their requests
  EXPECT_EQ(reply[7], 0x01);
  ASSERT_EQ(cfg.receive(reply), BusClient::Received::Message);
  EXPECT_EQ(reply[3], 5);
}

TEST_F(BusServer, ClientsOnSeveralThreadsAreServedAtOnce) {
  constexpr int kClients = 4;
  constexpr int kRequests = 50;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      BusClient cfg = OpenInterface(socket, cfgPath());
      std::vector<std::uint8_t> reply;
      for (int i = 0; i < kRequests; ++i) {
        const auto offset = static_cast<std::uint16_t>(64 * (c % 5));
        // Each client reads 1 to 56 bytes at an offset set by its index, while the main thread
        // presses the DPI button.
        const Frame request = Request(5, static_cast<std::uint8_t>(1 + i % 56), offset);
        if (!cfg.send(request) || cfg.receive(reply) != BusClient::Received::Message ||
            !std::equal(request.begin(), request.begin() + 7, reply.begin()) || reply[7] != 1)
          ++mismatches;
      }
    });
  }
  for (int i = 0; i < 10; ++i) mouse.pressDpiButton();
  for (auto& client : clients) client.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Only the 200 requests are counted, so the DPI presses add no log entries.
  EXPECT_EQ(mouse.log().size(), std::size_t{kClients * kRequests});
  // The ten presses bring the stage back to the value it had before them.
  EXPECT_EQ(mouse.firmware().modeRecord(0)[19], 1);  // ten presses from stage 1
}

TEST_F(BusServer, RefusedRequestsGetTheChosenStatusAndChangeNothing) {
  for (const std::uint8_t status : {std::uint8_t{0xFF}, std::uint8_t{0xFE}}) {
    SCOPED_TRACE(static_cast<int>(status));
    // Each status value gets a fresh connection.
    BusClient cfg = openCfg();
    ASSERT_TRUE(cfg.connected());
    const auto before = mouse.firmware().profileTable(0);
    mouse.faults().refuseRequests(2, status);
    // One more than the stored byte, so an applied write would show.
    const std::uint8_t payload[56] = {static_cast<std::uint8_t>(before[0] + 1)};
    const Frame write = Request(9, 1, 0, payload);
    EXPECT_EQ(transact(cfg, write)[7], status);
    EXPECT_EQ(transact(cfg, write)[7], status);
    EXPECT_EQ(mouse.firmware().profileTable(0), before);
    // After the two refusals the third write is applied.
    EXPECT_EQ(transact(cfg, write)[7], 0x01);
    EXPECT_EQ(mouse.firmware().profileTable(0)[0], payload[0]);
  }
}

TEST_F(BusServer, UnplugClosesEverythingAndPlugBringsItBack) {
  BusClient cfg = openCfg();
  BusClient cc = OpenInterface(socket, ccPath(), "r");
  ASSERT_TRUE(cfg.connected() && cc.connected());
  const std::uint8_t payload[56] = {0x77};
  ASSERT_EQ(transact(cfg, Request(9, 1, 0, payload))[7], 0x01);

  mouse.unplug();
  std::vector<std::uint8_t> message;
  // Unplugging closes every connection, on both interfaces.
  EXPECT_EQ(cfg.receive(message), BusClient::Received::Closed);
  EXPECT_EQ(cc.receive(message), BusClient::Received::Closed);
  // While unplugged, LIST answers only END and the interfaces cannot be probed or opened.
  EXPECT_EQ(*Converse(socket, "LIST"), std::vector<std::string>{"END"});
  EXPECT_EQ(*Converse(socket, "PROBE " + cfgPath()),
            std::vector<std::string>{"ERR no such interface"});
  EXPECT_FALSE(OpenInterface(socket, cfgPath()).connected());
  // With no device plugged in, a button press returns no stage.
  EXPECT_EQ(mouse.pressDpiButton(), std::nullopt);

  mouse.plug();
  EXPECT_EQ(Converse(socket, "LIST")->size(), 4u);
  EXPECT_EQ(*Converse(socket, "PROBE " + cfgPath()), std::vector<std::string>{"OK"});
  BusClient again = openCfg();
  ASSERT_TRUE(again.connected());
  const auto reply = transact(again, Request(8, 56, 0));
  // The byte written before the unplug reads back after plug().
  EXPECT_EQ(reply[8], 0x77);  // the mouse kept its settings
}

TEST_F(BusServer, StopClosesConnectionsAndRemovesTheSocket) {
  BusClient cfg = openCfg();
  ASSERT_TRUE(cfg.connected());
  ASSERT_TRUE(PathExists(socket));
  mouse.stop();
  std::vector<std::uint8_t> message;
  EXPECT_EQ(cfg.receive(message), BusClient::Received::Closed);
  EXPECT_FALSE(PathExists(socket));
  // The connect fails, so Converse returns an empty optional.
  EXPECT_FALSE(Converse(socket, "LIST"));  // nothing listens: no interfaces
  EXPECT_FALSE(mouse.running());
  mouse.stop();  // twice is harmless
}

TEST(BusServerStart, RefusesPathsItMustNotTake) {
  const std::string path = UniqueSocketPath();
  {
    std::ofstream file(path);
    file << "precious";
  }
  SimulatedMouse onFile({path, "r931sim", kDefaultVersion});
  std::string error;
  EXPECT_FALSE(onFile.start(&error));
  // A regular file at the path is refused and left as it was.
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  std::ifstream kept(path);
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "precious");
  ::unlink(path.c_str());

  // The path exceeds sun_path, so start fails before creating anything.
  SimulatedMouse tooLong({"/tmp/" + std::string(200, 'x'), "r931sim", kDefaultVersion});
  EXPECT_FALSE(tooLong.start(&error));
  EXPECT_NE(error.find("longer than"), std::string::npos) << error;

  // A prefix containing a space is refused.
  SimulatedMouse badPrefix({UniqueSocketPath(), "has space", kDefaultVersion});
  EXPECT_FALSE(badPrefix.start(&error));
}

TEST(BusServerStart, ReplacesAStaleSocketButNotALiveOne) {
  const std::string path = UniqueSocketPath();
  {
    SimulatedMouse first({path, "first", kDefaultVersion});
    ASSERT_TRUE(first.start());
    SimulatedMouse second({path, "second", kDefaultVersion});
    std::string error;
    // A second server is refused while the first is live, and the first keeps answering.
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find("another server"), std::string::npos) << error;
    EXPECT_EQ(*Converse(path, "PROBE first-cfg"), std::vector<std::string>{"OK"});
  }
  // A socket file left behind by a server that died.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::copy(path.begin(), path.end(), address.sun_path);
  // bind succeeds only if the path is free, so this also checks that destroying the first server
  // removed its socket file. The socket is closed without listening, leaving a file that nothing
  // serves.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(PathExists(path));
  SimulatedMouse third({path, "third", kDefaultVersion});
  std::string error;
  // A socket file that nothing listens on is replaced by the new server.
  ASSERT_TRUE(third.start(&error)) << error;
  EXPECT_EQ(*Converse(path, "PROBE third-cfg"), std::vector<std::string>{"OK"});
}

}  // namespace
}  // namespace r931::sim
