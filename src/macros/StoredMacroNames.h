#pragma once

// The macro names as "msMacro.ini" in a profile folder holds them, read each
// time a button label needs one.

#include <filesystem>
#include <string>
#include <utility>

#include "macros/MacroStore.h"
#include "settings/ButtonCatalogues.h"

namespace r931 {

class StoredMacroNames final : public MacroNames {
 public:
  explicit StoredMacroNames(std::filesystem::path profileFolder)
      : profileFolder_(std::move(profileFolder)) {}
  int storedCount() const override { return Store().ReadStoredCount(); }
  std::string storedName(std::size_t index) const override { return Store().ReadStoredName(index); }

 private:
  MacroStore Store() const { return MacroStore(profileFolder_); }

  std::filesystem::path profileFolder_;
};

}  // namespace r931
