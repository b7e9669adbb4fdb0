#pragma once

// Small pieces every Qt test shares: readable failure messages for Qt
// strings, and loading a skin as the program does before its first window.

#include <QString>

#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "ui/Skin.h"

// Readable failure messages for Qt strings (found by argument-dependent
// lookup, hence outside any namespace).
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace r931::testing {

// A path as Qt takes it.
inline QString QtPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// Points the skin at `folder` and loads its resources, the language file
// `language` (none when empty) and its styles; each must load.
inline void LoadSkin(const QString& folder, const QString& language) {
  Skin& skin = Skin::instance();
  skin.setFolder(folder);
  QString error;
  ASSERT_TRUE(skin.loadResources(&error)) << error.toStdString();
  if (!language.isEmpty()) {
    ASSERT_TRUE(skin.loadLanguage(language, &error)) << error.toStdString();
  }
  ASSERT_TRUE(skin.loadStyles(&error)) << error.toStdString();
}

}  // namespace r931::testing
