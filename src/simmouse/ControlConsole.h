#pragma once

// The simulated mouse's text control: one command a line, one answer each.
// The program feeds it its standard input; tests call it directly.

#include <cstddef>
#include <string>
#include <string_view>

namespace r931::sim {

class SimulatedMouse;

struct ConsoleAnswer {
  std::string text;  // "ok ..." or "error: ..."; several lines for log(-times), state, macro-memory
  bool quit = false;
};

class ControlConsole {
 public:
  explicit ControlConsole(SimulatedMouse& mouse) : mouse_(mouse) {}

  ConsoleAnswer execute(std::string_view line);

  static std::string HelpText();

 private:
  std::string logText(bool withTimes) const;
  std::string stateText() const;
  std::string macroMemoryText() const;

  static constexpr std::size_t kMacroMemoryLineBytes = 32;

  SimulatedMouse& mouse_;
};

}  // namespace r931::sim
