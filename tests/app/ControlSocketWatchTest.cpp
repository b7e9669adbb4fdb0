// The control socket on the window's event loop, with the real glue: no
// client holds the loop, whatever it does or does not send.

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlClient.h"
#include "TempFolder.h"
#include "app/ControlSocketWatch.h"
#include "platform/instance/SingleInstance.h"

namespace r931 {
namespace {

using testing::ControlClient;

constexpr int kPatienceMs = 10000;

TEST(ControlSocketWatch, SilentAndDribblingClientsHoldNeitherTheLoopNorOthers) {
  testing::TempFolder folder{"watch"};
  const std::filesystem::path socket = folder / "QUELMODRVER1";
  SingleInstance window(socket);
  ASSERT_EQ(window.acquire(), SingleInstance::Role::Primary);
  std::vector<std::string> heard;
  ControlSocketWatch watch(std::make_unique<ControlConnections>(
      window.listenFd(), [&heard](const std::string& line) -> std::optional<std::string> {
        heard.push_back(line);
        return "answer to " + line;
      }));

  ControlClient silent(socket);
  ControlClient dribbling(socket);
  ASSERT_TRUE(dribbling.send("S"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.connections().count() == 2; }, kPatienceMs));

  bool timerFired = false;
  QTimer::singleShot(0, [&timerFired] { timerFired = true; });
  ControlClient asking(socket);
  ASSERT_TRUE(asking.send("STATUS\n"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return asking.drain(); }, kPatienceMs));
  EXPECT_EQ(asking.received(), "answer to STATUS\n");
  EXPECT_TRUE(timerFired);
  EXPECT_FALSE(silent.drain()) << "still connected";
  EXPECT_FALSE(dribbling.drain()) << "still connected";

  // The rest of the line a byte at a time, one per turn of the loop.
  std::string rest = "TAGE 3\n";
  QTimer dribble;
  QObject::connect(&dribble, &QTimer::timeout, [&] {
    if (rest.empty()) return;
    dribbling.send(rest.substr(0, 1));
    rest.erase(0, 1);
  });
  dribble.start(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dribbling.drain(); }, kPatienceMs));
  EXPECT_EQ(dribbling.received(), "answer to STAGE 3\n");
  EXPECT_EQ(heard, (std::vector<std::string>{"STATUS", "STAGE 3"}));
  EXPECT_FALSE(silent.drain());
}

}  // namespace
}  // namespace r931
