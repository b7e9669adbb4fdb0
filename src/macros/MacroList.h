#pragma once

// The macros as the application lists them: names in macro-index order
// (index = position, which is also the index buttons and the mouse's macro
// memory use) and the selected one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace r931 {

class MacroList {
 public:
  // A button holds a macro index in one byte and the mouse takes 50 macros.
  static constexpr std::size_t kMaxMacros = 50;

  MacroList() = default;
  // Keeps the first kMaxMacros names.
  explicit MacroList(std::vector<std::string> names);

  std::size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  bool full() const { return names_.size() >= kMaxMacros; }
  const std::vector<std::string>& names() const { return names_; }
  // The name at `index`; empty text beyond the end.
  const std::string& name(std::size_t index) const;

  std::optional<std::size_t> selected() const { return selected_; }
  const std::string* selectedName() const;
  // Selecting beyond the end clears the selection.
  void select(std::optional<std::size_t> index);

  // Position of the first name equal to `name` without regard to case.
  std::optional<std::size_t> find(std::string_view name) const;
  // The first "name_%d" that no macro has, starting from size() + 1.
  std::string nextFreeName() const;

  // False (and no change) when the list is full.
  bool append(std::string name);
  // Removes the macro; the selection moves to row 0, or none when empty.
  void remove(std::size_t index);
  void rename(std::size_t index, std::string name);

 private:
  std::vector<std::string> names_;
  std::optional<std::size_t> selected_;
};

}  // namespace r931
