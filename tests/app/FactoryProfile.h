#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainWnd.h"

namespace r931::test {

// What the mouse's arrival does before anyone can edit: the selected
// profile (here a factory one put in its place) loaded by a profile switch.
// Until a profile was loaded the window sends and saves nothing.
inline void SwitchToFactoryProfile(CMainWnd& window, const std::filesystem::path& factoryFile) {
  const int selected = window.profiles().SelectedIndex();
  const std::filesystem::path path = window.profiles().PathOf(selected).path;
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(factoryFile, path, std::filesystem::copy_options::overwrite_existing);
  window.sync().profileSwitch(selected);
  ASSERT_TRUE(window.sync().holdsProfile());
}

}  // namespace r931::test
