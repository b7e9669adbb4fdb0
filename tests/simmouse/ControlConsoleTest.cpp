/*
 * Checks the text console that drives a SimulatedMouse. Each command line goes through execute,
 * which returns a ConsoleAnswer holding the answer text and a quit flag. The tests then look
 * straight at the mouse's fault plan, version, firmware and report log to confirm the command took
 * effect. All tests share one fixture mouse per test, so within a test each line sees the state
 * left by the lines before it. Accepted answers start with "ok" and refused ones with "error: ".
 */
#include "simmouse/ControlConsole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "RequestFrames.h"
#include "simmouse/MouseFirmware.h"
#include "simmouse/SimulatedMouse.h"

namespace r931::sim {
namespace {

// The console works on a mouse that is not serving: control calls then run
// on the caller's thread.
class ControlConsoleTest : public ::testing::Test {
 protected:
  // Built with kDefaultVersion, which the refusal test later compares against to show that no bad
  // "version" line changed anything.
  SimulatedMouse mouse{{"/nonexistent/r931sim.sock", "r931sim", kDefaultVersion}};
  // Declared after mouse because members are constructed in declaration order, so the mouse exists
  // before the console is built from it.
  ControlConsole console{mouse};
};

// One table row: the exact input line, the exact answer expected, and a predicate run on the mouse
// afterwards to prove the effect.
struct GoodCommand {
  std::string line;
  std::string answer;
  std::function<bool(SimulatedMouse&)> effect;
};

TEST_F(ControlConsoleTest, CommandsAnswerAndTakeEffect) {
  // Rows run in order on the same mouse, so state carries over: "refuse 2 fe" overrides the ff
  // status set by "refuse 2", and "plug" follows "unplug". The last row shows that leading spaces
  // and a trailing carriage return are tolerated, and that "dpi" moves the fresh mouse's active
  // stage from 1 to 2. "0xABCD" is accepted, but the answer echoes the version in lower case
  // without the prefix.
  const GoodCommand rows[] = {
      {"drop 3", "ok dropping the next 3 replies",
       [](SimulatedMouse& m) { return m.faults().pendingDrops() == 3; }},
      {"refuse 2", "ok refusing the next 2 requests with status ff",
       [](SimulatedMouse& m) { return m.faults().next().refusalStatus == 0xFF; }},
      {"refuse 2 fe", "ok refusing the next 2 requests with status fe",
       [](SimulatedMouse& m) { return m.faults().next().refusalStatus == 0xFE; }},
      {"delay 250", "ok every reply 250 ms late",
       [](SimulatedMouse& m) { return m.faults().next().delay.count() == 250; }},
      {"delay 40 2", "ok the next 2 replies 40 ms late",
       [](SimulatedMouse& m) { return m.faults().next().delay.count() == 40; }},
      {"version 0118", "ok version 0118", [](SimulatedMouse& m) { return m.version() == 0x0118; }},
      {"version 0xABCD", "ok version abcd",
       [](SimulatedMouse& m) { return m.version() == 0xABCD; }},
      {"macro-units 4", "ok macro memory 512 bytes",
       [](SimulatedMouse& m) {
         // Four units give 4 × 128 = 512 bytes, and byte 6 of the device info carries the unit
         // count.
         return m.firmware().macroMemory().size() == 512 && m.firmware().deviceInfo()[6] == 4;
       }},
      {"unplug", "ok unplugged", [](SimulatedMouse& m) { return !m.pluggedIn(); }},
      {"plug", "ok plugged in", [](SimulatedMouse& m) { return m.pluggedIn(); }},
      {"  dpi\r", "ok dpi stage 2",
       [](SimulatedMouse& m) { return m.firmware().modeRecord(0)[19] == 2; }},
  };
  for (const auto& row : rows) {
    // Labels any failure below with the command line that caused it.
    SCOPED_TRACE(row.line);
    const ConsoleAnswer answer = console.execute(row.line);
    EXPECT_EQ(answer.text, row.answer);
    EXPECT_FALSE(answer.quit);
    // The effect is checked after the answer, on the same mouse the next row will use.
    EXPECT_TRUE(row.effect(mouse));
  }
}

TEST_F(ControlConsoleTest, BadLinesAreRefusedWithoutEffect) {
  // Each line must be refused. The list covers empty and blank input, an unknown word, missing,
  // non-numeric, negative and extra arguments, a status other than ff/fe, a five-digit version, an
  // out-of-range unit count, an argument to a bare command, and an upper-case name (names are
  // case-sensitive).
  const std::string rows[] = {"",
                              "   ",
                              "bogus",
                              "drop",
                              "drop x",
                              "drop -1",
                              "drop 3 4",
                              "refuse 2 zz",
                              "refuse",
                              "delay",
                              "delay 10 x",
                              "version",
                              "version 12345",
                              "version xyz",
                              "macro-units 256",
                              "macro-units",
                              "dpi now",
                              "quit please",
                              "DROP 3"};
  // Recorded up front so the end can show that no refused line resized macro memory.
  const auto macroSize = mouse.firmware().macroMemory().size();
  for (const auto& line : rows) {
    SCOPED_TRACE("line '" + line + "'");
    const ConsoleAnswer answer = console.execute(line);
    EXPECT_TRUE(answer.text.starts_with("error: ")) << answer.text;
    EXPECT_FALSE(answer.quit);
  }
  // After every refusal the mouse must still be exactly as constructed: no pending drops or
  // refusals, no delay, default version, plugged in.
  EXPECT_EQ(mouse.faults().pendingDrops(), 0u);
  EXPECT_EQ(mouse.faults().pendingRefusals(), 0u);
  EXPECT_EQ(mouse.faults().next().delay.count(), 0);
  EXPECT_EQ(mouse.version(), kDefaultVersion);
  EXPECT_EQ(mouse.firmware().macroMemory().size(), macroSize);
  EXPECT_TRUE(mouse.pluggedIn());
}

TEST_F(ControlConsoleTest, DpiWhileUnpluggedIsAnErrorAndMovesNothing) {
  console.execute("unplug");
  // Pressing the DPI button needs the mouse plugged in.
  EXPECT_EQ(console.execute("dpi").text, "error: the mouse is unplugged");
  // Stage 1 is the fresh mouse's active stage, so the refused press left it alone.
  EXPECT_EQ(mouse.firmware().modeRecord(0)[19], 1);
}

TEST_F(ControlConsoleTest, QuitAsksToEnd) {
  const ConsoleAnswer answer = console.execute("quit");
  // quit is the only tested command that sets the quit flag.
  EXPECT_TRUE(answer.quit);
  EXPECT_EQ(answer.text, "ok quitting");
}

TEST_F(ControlConsoleTest, LogPrintsReceivedReportsAndClears) {
  mouse.log().append({"r931sim-cfg", {0x04, 0x26, 0x00, 0x03}});
  mouse.log().append({"r931sim-cc", {0xAB}});
  // The header line gives the count, then one line per report as "name: bytes", with each byte as
  // two lower-case hex digits separated by spaces.
  EXPECT_EQ(console.execute("log").text, "ok 2 reports\nr931sim-cfg: 04 26 00 03\nr931sim-cc: ab");
  EXPECT_EQ(console.execute("clear-log").text, "ok log cleared");
  EXPECT_EQ(console.execute("log").text, "ok 0 reports");
}

// Times print as seconds since the clock's epoch with six decimals. For example, 12'000'042 µs
// becomes "12.000042", and adding 1.5 s gives "13.500042".
TEST_F(ControlConsoleTest, LogTimesLeadsEachReportWithItsArrival) {
  using std::chrono::microseconds;
  const std::chrono::steady_clock::time_point at{microseconds(12'000'042)};
  mouse.log().append({"r931sim-cfg", {0x04, 0x26}, at});
  mouse.log().append({"r931sim-cc", {0xAB}, at + microseconds(1'500'000)});
  EXPECT_EQ(console.execute("log-times").text,
            "ok 2 reports\n12.000042 r931sim-cfg: 04 26\n13.500042 r931sim-cc: ab");
  // log-times takes no argument.
  EXPECT_TRUE(console.execute("log-times 1").text.starts_with("error: "));
}

TEST_F(ControlConsoleTest, StateShowsRecordsTablesAndMacroMemory) {
  const std::string text = console.execute("state").text;
  EXPECT_TRUE(text.starts_with("ok plugged in\ndevice info: ")) << text;
  // Record and profile numbering reaches 4, so the state dump covers profiles 0 to 4.
  EXPECT_NE(text.find("\nmode record 4: "), std::string::npos);
  EXPECT_NE(
      text.find(
          "\ndefault buttons: 10 01 00 10 04 00 10 02 00 10 10 00 10 08 00 13 03 00 05 05 05"),
      std::string::npos);
  EXPECT_NE(text.find("\nprofile 4 buttons: "), std::string::npos);
  // 4096 bytes is the default 32 units × 128 bytes each.
  EXPECT_NE(text.find("\nmacro memory: 4096 bytes"), std::string::npos);
}

TEST_F(ControlConsoleTest, MacroMemoryPrintsEveryByteThirtyTwoALine) {
  // One unit is 128 bytes, which prints as four lines of 32.
  console.execute("macro-units 1");
  // Two pieces written as the program writes them: 0xAA 0x55 at 0, 0x7F at 127.
  const std::uint8_t head[] = {0xAA, 0x55};
  const std::uint8_t tail[] = {0x7F};
  // Command 21 writes macro memory. Here it puts two bytes at offset 0, and status 0x01 means the
  // write was accepted.
  ASSERT_EQ(mouse.firmware().handle(test::Request(21, 2, 0, head))[frame::kStatus], 0x01);
  // Offset 127 is the last byte of the 128-byte memory, so this write just fits.
  ASSERT_EQ(mouse.firmware().handle(test::Request(21, 1, 127, tail))[frame::kStatus], 0x01);
  const std::string text = console.execute("macro-memory").text;
  std::string expected = "ok 128 bytes";
  // Builds the expected dump: byte number at = line × 32 + i. Bytes 0, 1 and 127 hold the written
  // values and every other byte is 00, joined by single spaces.
  for (int line = 0; line < 4; ++line) {
    std::string row;
    for (int i = 0; i < 32; ++i) {
      const int at = line * 32 + i;
      row += (i ? " " : "");
      row += at == 0 ? "aa" : at == 1 ? "55" : at == 127 ? "7f" : "00";
    }
    expected += "\n" + row;
  }
  EXPECT_EQ(text, expected);
  // Zero units leaves no memory at all, and the dump shows only the count.
  console.execute("macro-units 0");
  EXPECT_EQ(console.execute("macro-memory").text, "ok 0 bytes");
  EXPECT_TRUE(console.execute("macro-memory 1").text.starts_with("error: "));
}

TEST_F(ControlConsoleTest, HelpNamesEveryCommand) {
  const std::string help = console.execute("help").text;
  // Each entry includes the argument form, so help must print e.g. "refuse N [ff|fe]" literally.
  for (const char* word :
       {"dpi", "drop N", "delay MS", "refuse N [ff|fe]", "unplug", "plug", "version HEX",
        "macro-units N", "log", "log-times", "clear-log", "state", "macro-memory", "quit"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace r931::sim
