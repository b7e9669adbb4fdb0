/*
 * Tests LinuxHidBackend against FakeHidrawSystem, where each opened node is one end of a socket
 * pair and the test keeps the other end through lastPeer(): Send plays the device and Receive
 * takes what the backend wrote. The fixture holds a keyboard at /dev/hidraw0 and a composite mouse
 * at /dev/hidraw1, and a path of the form node#index names one top-level collection of a node's
 * descriptor. The tests cover listing and filtering, reads and writes per collection with report
 * id handling, timeouts, abort, closing under a blocked write, node locks, open refusals, and
 * parsing of ids and paths.
 */
#include "platform/hid/LinuxHidBackend.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "FakeHidrawSystem.h"
#include "TestDescriptors.h"
#include "platform/hid/ReportDescriptor.h"

namespace r931::hid {
namespace {

using namespace std::chrono_literals;
using testing::FakeHidrawSystem;

// Tests that expect a timeout use short waits such as 0ms or 20ms instead.
constexpr auto kLongWait = 10s;  // only for waits that should end by themselves

// Takes one whole message without blocking; SOCK_SEQPACKET keeps boundaries, so each call returns
// exactly one backend write, and an empty vector means nothing was waiting or recv failed.
std::vector<std::uint8_t> Receive(int fd) {
  std::array<std::uint8_t, 4200> buffer{};
  const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (got < 0) return {};
  return {buffer.begin(), buffer.begin() + got};
}

// One send is one report for the backend to read; MSG_NOSIGNAL turns a closed peer into a failed
// assertion rather than SIGPIPE.
void Send(int fd, const std::vector<std::uint8_t>& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

// Each test gets a fresh fake system and backend; the backend shares the system, so a test can
// change its nodes afterwards.
class LinuxHidBackendTest : public ::testing::Test {
 protected:
  LinuxHidBackendTest() {
    FakeHidrawSystem::Node mouse;
    mouse.info = {3, 0x0C45, 0x6654};
    mouse.descriptor = testing::MouseComposite();
    mouse.release = 0x0120;
    // Added first but listed second: nodes is a std::map, so the fake lists paths in order and
    // hidraw0 comes before hidraw1.
    system->nodes["/dev/hidraw1"] = mouse;
    FakeHidrawSystem::Node keyboard;
    keyboard.info = {3, 0x046D, 0xC31C};
    keyboard.descriptor = testing::kKeyboard;
    // The keyboard keeps the default release of 0, which its listing row expects as version 0.
    system->nodes["/dev/hidraw0"] = keyboard;
  }

  std::unique_ptr<Connection> open(const std::string& path, Access access = Access::ReadWrite) {
    return backend.open(path, access);
  }

  std::shared_ptr<FakeHidrawSystem> system = std::make_shared<FakeHidrawSystem>();
  LinuxHidBackend backend{system};
};

TEST_F(LinuxHidBackendTest, ListsOneEntryPerTopLevelCollection) {
  std::vector<InterfaceInfo> list;
  ASSERT_TRUE(backend.list(list, {}));
  // Four entries: the keyboard's one collection plus the mouse descriptor's three, each path
  // suffixed with its collection index.
  ASSERT_EQ(list.size(), 4u);
  struct Row {
    const char* path;
    std::uint16_t vid, pid, version, page, usage, in, out;
  };
  // Input lengths count the report id byte: the consumer report {0x03, 0x01, 0x04} is 3 bytes, and
  // the keyboard's 9 is its 8 data bytes plus the leading 0 a read prepends.
  const Row rows[] = {
      {"/dev/hidraw0#0", 0x046D, 0xC31C, 0, 0x0001, 0x0006, 9, 2},
      {"/dev/hidraw1#0", 0x0C45, 0x6654, 0x0120, 0x0001, 0x0002, 5, 0},
      {"/dev/hidraw1#1", 0x0C45, 0x6654, 0x0120, 0x000C, 0x0001, 3, 0},
      {"/dev/hidraw1#2", 0x0C45, 0x6654, 0x0120, 0xFF1C, 0x0092, 64, 64},
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(rows[i].path);
    EXPECT_EQ(list[i].path, rows[i].path);
    EXPECT_EQ(list[i].vendorId, rows[i].vid);
    EXPECT_EQ(list[i].productId, rows[i].pid);
    EXPECT_EQ(list[i].version, rows[i].version);
    EXPECT_EQ(list[i].usagePage, rows[i].page);
    EXPECT_EQ(list[i].usage, rows[i].usage);
    EXPECT_EQ(list[i].inputReportLength, rows[i].in);
    EXPECT_EQ(list[i].outputReportLength, rows[i].out);
    // Each entry carries its collection's slice of the descriptor, reparsed to show it holds that
    // one collection only.
    const auto own = ParseReportDescriptor(list[i].reportDescriptor);
    ASSERT_EQ(own.collections.size(), 1u) << "the entry's descriptor is its collection's own";
    EXPECT_EQ(own.collections[0].usagePage, rows[i].page);
    EXPECT_EQ(own.collections[0].inputLength, rows[i].in);
  }
  // Two nodes, two opens, two closes: each node is opened just to read its info and descriptor.
  EXPECT_EQ(system->closedCount(), 2u) << "listing leaves no node open";
}

TEST_F(LinuxHidBackendTest, ListingSkipsUnusableNodesAndReportsFailure) {
  // hidraw2 is created by operator[] with default info; its descriptor cannot be parsed, so the
  // node is skipped rather than failing the listing.
  system->nodes["/dev/hidraw0"].openable = false;
  system->nodes["/dev/hidraw2"].descriptor = {0xA1, 0x01};  // never closed
  std::vector<InterfaceInfo> list;
  ASSERT_TRUE(backend.list(list, {}));
  // Only hidraw1's three collections remain, since the keyboard node could not be opened.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, "/dev/hidraw1#0");

  // No nodes at all is still a successful, empty listing.
  system->nodes.clear();
  ASSERT_TRUE(backend.list(list, {}));
  EXPECT_TRUE(list.empty());

  // A failed enumeration returns false and also clears the list that was handed in with an entry.
  system->listingFails = true;
  list.push_back({});
  EXPECT_FALSE(backend.list(list, {}));
  EXPECT_TRUE(list.empty());
}

// hidraw2's ids are unknown until it is opened, so every filtered listing opens it; nodes with
// known ids are opened only if the filter admits them, e.g. the other product row opens hidraw2
// alone and lists nothing.
TEST_F(LinuxHidBackendTest, FilteredListingOpensOnlyNodesThatMayMatch) {
  FakeHidrawSystem::Node unknown;  // the database does not tell its ids
  unknown.info = {3, 0x1234, 0x0001};
  unknown.descriptor = testing::kKeyboard;
  unknown.idsInDatabase = false;
  system->nodes["/dev/hidraw2"] = unknown;
  const struct {
    const char* name;
    ListFilter filter;
    std::vector<std::string> opened;
    std::size_t listed;
  } rows[] = {
      {"vendor", {0x0C45, std::nullopt}, {"/dev/hidraw1", "/dev/hidraw2"}, 3},
      {"vendor and product", {0x0C45, 0x6654}, {"/dev/hidraw1", "/dev/hidraw2"}, 3},
      {"other product", {0x0C45, 0x0001}, {"/dev/hidraw2"}, 0},
      {"nobody's vendor", {0xBEEF, std::nullopt}, {"/dev/hidraw2"}, 0},
      {"everything", {}, {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"}, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh system per row, so opened() records only this row's listing.
    auto fresh = std::make_shared<FakeHidrawSystem>();
    fresh->nodes = system->nodes;
    LinuxHidBackend filtered(fresh);
    std::vector<InterfaceInfo> list;
    ASSERT_TRUE(filtered.list(list, row.filter));
    EXPECT_EQ(fresh->opened(), row.opened);
    EXPECT_EQ(list.size(), row.listed);
    for (const InterfaceInfo& entry : list) {
      // hidraw2, opened for its vendor 0x1234, is dropped once its ids are read, so every listed
      // entry passes the filter.
      EXPECT_TRUE(row.filter.admits(entry.vendorId, entry.productId)) << entry.path;
    }
  }
}

// Shutting down the peer stands for the device vanishing while its path lives on.
TEST_F(LinuxHidBackendTest, HandleOfAnUnpluggedNodeIsGoneWhileItsPathLivesOn) {
  auto config = open("/dev/hidraw1#2");
  ASSERT_NE(config, nullptr);
  EXPECT_FALSE(config->gone());
  // Unplugged and plugged in again within a second: hidraw hands the new
  // device the same number, so only the old handle can tell.
  ::shutdown(system->lastPeer(), SHUT_RDWR);
  // The path still names an existing node and collection, so probe succeeds even though the old
  // handle is dead.
  EXPECT_TRUE(backend.probe("/dev/hidraw1#2"));
  EXPECT_TRUE(config->gone());
  auto again = open("/dev/hidraw1#2");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->gone());
}

TEST_F(LinuxHidBackendTest, NewsOfNodesReachTheWatcherUntilTheWatchEnds) {
  // watchNodes gives nothing while offersNews is false, and the backend passes that on as nullptr.
  EXPECT_EQ(backend.watchChanges([] {}), nullptr) << "no news: the caller keeps polling";

  system->offersNews = true;
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  auto watch = backend.watchChanges([&] {
    std::lock_guard lock(mutex);
    ++calls;
    changed.notify_all();
  });
  ASSERT_NE(watch, nullptr);
  // Writes the eventfd; the backend's watch thread reads it and calls the callback, so the test
  // waits on a condition variable.
  system->events->announce();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kLongWait, [&] { return calls == 1; }));
  }
  watch.reset();  // joins its thread: no call can follow
  // Exactly one announcement gave exactly one call, and none came after the reset.
  EXPECT_EQ(calls, 1);
}

// ParseHidId reads the second and third colon-separated hex fields as vendor and product, in
// either letter case; a value above 0xFFFF, a missing or empty field, a non-hex digit, an empty
// string or null fails.
TEST(HidIdText, ReadsVendorAndProduct) {
  const struct {
    const char* text;
    bool ok;
    std::uint16_t vendor, product;
  } rows[] = {
      {"0003:00000C45:00006654", true, 0x0C45, 0x6654},
      {"0005:0000046d:0000b023", true, 0x046D, 0xB023},
      {"0003:00010C45:00006654", false, 0, 0},  // wider than 16 bits
      {"0003:00000C45", false, 0, 0},
      {"0003::00006654", false, 0, 0},
      {"0003:0000zz45:00006654", false, 0, 0},
      {"", false, 0, 0},
      {nullptr, false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(null)");
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    // Outputs are checked only on success; the rows say nothing of what a failed parse leaves
    // there.
    EXPECT_EQ(ParseHidId(row.text, vendor, product), row.ok);
    if (row.ok) {
      EXPECT_EQ(vendor, row.vendor);
      EXPECT_EQ(product, row.product);
    }
  }
}

// With no control socket at the given path the system offers no watch, and listing still returns
// true.
TEST(PosixHidrawNews, WithoutTheDeviceDaemonThereAreNoneAndPollingStays) {
  const auto system = std::make_shared<PosixHidrawSystem>("/nonexistent/udev/control");
  EXPECT_EQ(system->watchNodes(), nullptr);
  LinuxHidBackend backend(system);
  EXPECT_EQ(backend.watchChanges([] {}), nullptr);
  std::vector<InterfaceInfo> list;
  EXPECT_TRUE(backend.list(list, {0x0C45, std::nullopt})) << "listing works all the same";
}

TEST(PosixHidrawNews, WithTheDaemonsSocketPresentAWatchEndsCleanly) {
  // Whether netlink may be opened here depends on the sandbox: either a
  // watch that stops when dropped, or none at all.
  const std::string control = ::testing::TempDir() + "r931-udev-control";
  // The file only has to exist; it is created empty and removed at the end.
  std::FILE* file = std::fopen(control.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  LinuxHidBackend backend(std::make_shared<PosixHidrawSystem>(control));
  // Any call would mean a node came or went, so the callback fails the test; dropping the watch
  // must end it.
  auto watch = backend.watchChanges([] { ADD_FAILURE() << "no node came or went"; });
  watch.reset();
  std::remove(control.c_str());
}

// The consumer collection is opened read-only; the device sends reports of three collections, and
// the read returns only the one with the consumer's report id 0x03.
TEST_F(LinuxHidBackendTest, ReadDeliversOnlyTheCollectionsReports) {
  auto consumer = open("/dev/hidraw1#1", Access::Read);
  ASSERT_NE(consumer, nullptr);
  const int device = system->lastPeer();
  Send(device, {0x01, 0x01, 0x00, 0x00, 0x00});  // mouse report
  Send(device, {0x04, 0xAA});                    // configuration report
  Send(device, {0x03, 0x01, 0x04});              // consumer report
  std::array<std::uint8_t, 3> buffer{};
  std::size_t got = 0;
  ASSERT_EQ(consumer->read(buffer, got, kLongWait), IoStatus::Ok);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 3>{0x03, 0x01, 0x04}));

  // A mouse report alone yields nothing for this collection, so a 0ms read times out with got left
  // at 0.
  Send(device, {0x01, 0x02, 0x00, 0x00, 0x00});
  EXPECT_EQ(consumer->read(buffer, got, 0ms), IoStatus::TimedOut);
  EXPECT_EQ(got, 0u);
  // A connection opened with Access::Read refuses writes.
  EXPECT_EQ(consumer->write(std::vector<std::uint8_t>{0x03, 0x00, 0x00}, 100ms), IoStatus::Failed)
      << "opened for reading only";
}

// The keyboard declares no report ids, so a read prepends a 0 byte, turning its 8-byte report into
// the 9 bytes of inputReportLength.
TEST_F(LinuxHidBackendTest, ReportsWithoutIdsGetByteZero) {
  auto keyboard = open("/dev/hidraw0#0");
  ASSERT_NE(keyboard, nullptr);
  const int device = system->lastPeer();
  Send(device, {0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
  std::array<std::uint8_t, 9> buffer{};
  std::size_t got = 0;
  ASSERT_EQ(keyboard->read(buffer, got, kLongWait), IoStatus::Ok);
  EXPECT_EQ(got, 9u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 9>{0x00, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0}));

  // hidraw wants the 0 in front and drops it itself; without it the first
  // data byte would be taken for a report number.
  ASSERT_EQ(keyboard->write(std::vector<std::uint8_t>{0x00, 0x05}, kLongWait), IoStatus::Ok);
  EXPECT_EQ(Receive(device), (std::vector<std::uint8_t>{0x00, 0x05}));
  // A non-zero first byte would be a report id, which this descriptor has none of, so the write is
  // refused.
  EXPECT_EQ(keyboard->write(std::vector<std::uint8_t>{0x02, 0x05}, kLongWait), IoStatus::Failed)
      << "a report id where the descriptor declares none";
  EXPECT_EQ(keyboard->write(std::vector<std::uint8_t>{}, kLongWait), IoStatus::Failed);
  // Neither refused write reached the device.
  EXPECT_TRUE(Receive(device).empty());
}

// The configuration collection uses report id 0x04; its 64-byte report, id included, goes to the
// node unchanged.
TEST_F(LinuxHidBackendTest, WritesWithReportIdsGoOutWhole) {
  auto config = open("/dev/hidraw1#2");
  ASSERT_NE(config, nullptr);
  std::vector<std::uint8_t> report(64, 0);
  report[0] = 0x04;
  report[3] = 0x03;
  ASSERT_EQ(config->write(report, kLongWait), IoStatus::Ok);
  EXPECT_EQ(Receive(system->lastPeer()), report);
  // An id owned by another collection of the same node is refused before anything is written.
  report[0] = 0x03;  // the consumer collection's report id
  EXPECT_EQ(config->write(report, kLongWait), IoStatus::Failed);
  EXPECT_TRUE(Receive(system->lastPeer()).empty());
}

// holdWrites blocks the fake's write, so the backend's call returns TimedOut after 20ms while the
// write itself is still pending.
TEST_F(LinuxHidBackendTest, BlockedWriteTimesOutAndFinishesOnItsOwnCopy) {
  auto config = open("/dev/hidraw1#2");
  ASSERT_NE(config, nullptr);
  const int device = system->lastPeer();
  system->holdWrites();
  std::vector<std::uint8_t> report(64, 0x11);
  report[0] = 0x04;
  EXPECT_EQ(config->write(report, 20ms), IoStatus::TimedOut);
  std::fill(report.begin() + 1, report.end(), 0x22);  // the caller reuses its buffer
  // The second call cannot start while the first is pending.
  EXPECT_EQ(config->write(report, 20ms), IoStatus::TimedOut) << "first write still in the kernel";
  system->releaseWrites();
  std::vector<std::uint8_t> first(64, 0x11);
  first[0] = 0x04;
  // After release, exactly two messages arrive: the first write with its original 0x11 bytes,
  // showing it wrote from its own copy, and then this one; the second, timed-out call sent
  // nothing.
  ASSERT_EQ(config->write(report, kLongWait), IoStatus::Ok);
  EXPECT_EQ(Receive(device), first);
  EXPECT_EQ(Receive(device), report);
  EXPECT_TRUE(Receive(device).empty());
}

// Dropping the connection during a blocked write must not close the fd under it; closing waits for
// the write to end.
TEST_F(LinuxHidBackendTest, ClosingDuringABlockedWriteClosesAfterIt) {
  auto config = open("/dev/hidraw1#2");
  ASSERT_NE(config, nullptr);
  const int device = system->lastPeer();
  system->holdWrites();
  std::vector<std::uint8_t> report(64, 0x33);
  report[0] = 0x04;
  EXPECT_EQ(config->write(report, 20ms), IoStatus::TimedOut);
  const std::size_t closedBefore = system->closedCount();
  config.reset();
  EXPECT_EQ(system->closedCount(), closedBefore) << "closed under a blocked write";
  system->releaseWrites();
  // Up to 10 s for the released write to reach the device after the connection was dropped.
  pollfd wait{device, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 10000), 1);
  EXPECT_EQ(Receive(device), report);
}

// abort may come before or after the other thread starts its endless read; since an abort is
// remembered, either order gives Aborted.
TEST_F(LinuxHidBackendTest, AbortEndsAWaitingReadAndIsRemembered) {
  auto config = open("/dev/hidraw1#2");
  ASSERT_NE(config, nullptr);
  IoStatus status = IoStatus::Ok;
  std::thread reader([&] {
    std::array<std::uint8_t, 64> buffer{};
    std::size_t got = 0;
    status = config->read(buffer, got, std::nullopt);
  });
  config->abort();
  reader.join();
  EXPECT_EQ(status, IoStatus::Aborted);

  std::array<std::uint8_t, 64> buffer{};
  std::size_t got = 0;
  // A remembered abort ends just one wait: the next read times out normally.
  config->abort();  // with no one waiting: ends the next wait
  EXPECT_EQ(config->read(buffer, got, kLongWait), IoStatus::Aborted);
  EXPECT_EQ(config->read(buffer, got, 0ms), IoStatus::TimedOut);
  // A pending abort also ends a write, here one the fake would otherwise hold.
  config->abort();
  system->holdWrites();
  EXPECT_EQ(config->write(std::vector<std::uint8_t>(64, 4), kLongWait), IoStatus::Aborted);
  system->releaseWrites();
}

// The peer's shutdown reads as the device gone: the read fails at once instead of waiting out
// kLongWait.
TEST_F(LinuxHidBackendTest, VanishedDeviceFailsReads) {
  auto config = open("/dev/hidraw1#2");
  ASSERT_NE(config, nullptr);
  ::shutdown(system->lastPeer(), SHUT_RDWR);
  std::array<std::uint8_t, 64> buffer{};
  std::size_t got = 0;
  EXPECT_EQ(config->read(buffer, got, kLongWait), IoStatus::Failed);
}

// open and probe agree on each path: it needs a known node and a numeric index below that node's
// three collections.
TEST_F(LinuxHidBackendTest, OpenAndProbeCheckNodeAndCollection) {
  const struct {
    const char* path;
    bool opens;
  } rows[] = {
      {"/dev/hidraw1#2", true},
      {"/dev/hidraw1#3", false},
      {"/dev/hidraw1", false},
      {"/dev/hidraw1#", false},
      {"/dev/hidraw1#x", false},
      {"/dev/hidraw9#0", false},
      {"#0", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(open(row.path) != nullptr, row.opens);
    EXPECT_EQ(backend.probe(row.path), row.opens);
  }
  // probe only asks whether node and collection exist, so a node this user cannot open still
  // counts.
  system->nodes["/dev/hidraw1"].openable = false;
  EXPECT_TRUE(backend.probe("/dev/hidraw1#2")) << "an existing node we may not read";
  system->nodes["/dev/hidraw1"].present = false;
  EXPECT_FALSE(backend.probe("/dev/hidraw1#2"));
}

// listNoting notes a node only if its open failed with EACCES or EPERM and its database ids pass
// the filter; other errors, unknown ids, or ids the filter rejects leave it unnoted.
TEST_F(LinuxHidBackendTest, ListingNamesTheWantedNodesThisUserMayNotOpen) {
  const ListFilter mouseVendor{0x0C45, std::nullopt};
  const struct {
    const char* name;
    int openError;
    bool idsInDatabase;
    ListFilter filter;
    std::vector<std::string> noted;
  } rows[] = {
      {"permission denied", EACCES, true, mouseVendor, {"/dev/hidraw1"}},
      {"operation not permitted", EPERM, true, mouseVendor, {"/dev/hidraw1"}},
      {"unfiltered", EACCES, true, {}, {"/dev/hidraw1"}},
      {"gone meanwhile", ENOENT, true, mouseVendor, {}},
      {"busy", EBUSY, true, mouseVendor, {}},
      {"ids unknown: not known to be wanted", EACCES, false, mouseVendor, {}},
      {"another product, never opened", EACCES, true, {0x0C45, 0x1111}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeHidrawSystem::Node& mouse = system->nodes["/dev/hidraw1"];
    mouse.openable = false;
    mouse.openError = row.openError;
    mouse.idsInDatabase = row.idsInDatabase;
    std::vector<InterfaceInfo> list;
    // Prefilled with a stale entry to show that listNoting clears it.
    std::vector<NoAccessNode> noAccess{{"stale", 1, 2}};
    ASSERT_TRUE(backend.listNoting(list, row.filter, noAccess));
    std::vector<std::string> noted;
    for (const NoAccessNode& node : noAccess) {
      noted.push_back(node.path);
      // A noted node carries the ids from the listing, since it was never opened.
      EXPECT_EQ(node.vendorId, 0x0C45);
      EXPECT_EQ(node.productId, 0x6654);
    }
    EXPECT_EQ(noted, row.noted);
    // The refused node adds no entries to the listing itself.
    for (const InterfaceInfo& entry : list) EXPECT_FALSE(entry.path.starts_with("/dev/hidraw1"));
  }
}

// Only an open for writing takes the node's lock; a reader leaves it untaken.
TEST_F(LinuxHidBackendTest, OnlyAnOpenForWritingTakesTheNodesLock) {
  auto config = open("/dev/hidraw1#2", Access::ReadWrite);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(system->locked(), std::vector<std::string>{"/dev/hidraw1"});
  auto consumer = open("/dev/hidraw1#1", Access::Read);
  ASSERT_NE(consumer, nullptr);
  EXPECT_EQ(system->locked(), std::vector<std::string>{"/dev/hidraw1"})
      << "a reader shares the node with the listeners of every program";
}

TEST_F(LinuxHidBackendTest, OpenTellsWhyItGaveNoConnection) {
  const struct {
    const char* name;
    bool openable;
    int openError;
    bool heldElsewhere;
    Access access;
    bool opens;
    OpenRefusal refusal;
  } rows[] = {
      {"opens", true, 0, false, Access::ReadWrite, true, OpenRefusal::None},
      {"held, for writing", true, 0, true, Access::ReadWrite, false, OpenRefusal::Held},
      {"held, for reading", true, 0, true, Access::Read, true, OpenRefusal::None},
      {"permission denied", false, EACCES, false, Access::ReadWrite, false, OpenRefusal::NoAccess},
      {"not permitted", false, EPERM, false, Access::Read, false, OpenRefusal::NoAccess},
      {"gone", false, ENOENT, false, Access::ReadWrite, false, OpenRefusal::None},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeHidrawSystem::Node& mouse = system->nodes["/dev/hidraw1"];
    mouse.openable = row.openable;
    mouse.openError = row.openError;
    mouse.heldElsewhere = row.heldElsewhere;
    const std::size_t closedBefore = system->closedCount();
    // Preset to Held so that each None in the rows shows openNoting overwrote it.
    OpenRefusal refusal = OpenRefusal::Held;
    auto connection = backend.openNoting("/dev/hidraw1#2", row.access, refusal);
    EXPECT_EQ(connection != nullptr, row.opens);
    EXPECT_EQ(refusal, row.refusal);
    // A node held elsewhere is opened, found locked, and closed again before openNoting returns.
    if (row.refusal == OpenRefusal::Held) {
      EXPECT_EQ(system->closedCount(), closedBefore + 1) << "the refused node is closed at once";
    }
  }
}

// The node is everything before '#', and the index may have several digits.
TEST(LinuxCollectionPath, Splits) {
  std::string node;
  std::size_t index = 0;
  ASSERT_TRUE(SplitCollectionPath("/dev/hidraw12#7", node, index));
  EXPECT_EQ(node, "/dev/hidraw12");
  EXPECT_EQ(index, 7u);
  // A signed index is rejected.
  EXPECT_FALSE(SplitCollectionPath("/dev/hidraw12#-1", node, index));
}

}  // namespace
}  // namespace r931::hid
