#pragma once

// The macro page's dialogs answered from the test's queues; an empty queue
// cancels.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/MacroDialogs.h"

namespace r931::testing {

// Answers each dialog from the test's queues; an empty queue cancels.
class ScriptedMacroDialogs final : public MacroDialogs {
 public:
  std::optional<int> askDelay() override { return Take(delays); }
  std::optional<QString> askName() override { return Take(names); }
  std::optional<std::string> askKey() override { return Take(keys); }
  std::optional<KeyFunction> askKeyFunction() override { return Take(functions); }
  std::optional<KeyFunction> askMacroBinding(std::vector<std::string> names) override {
    bindingNames = std::move(names);
    return Take(bindings);
  }

  std::deque<int> delays;
  std::deque<QString> names;
  std::deque<std::string> keys;
  std::deque<KeyFunction> functions;
  std::deque<KeyFunction> bindings;
  std::vector<std::string> bindingNames;

 private:
  template <typename T>
  static std::optional<T> Take(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};

}  // namespace r931::testing
