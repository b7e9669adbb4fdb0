#pragma once

// The main window's route table: the window's own rows (the start-up work,
// the caption, the profile buttons and options, the window's options, the
// device page) around the pages' rows, in the order they run for one
// notification; and the pages' menu entries. It is built from the parts the rows act on.

#include <filesystem>
#include <functional>

#include "app/ProfileTransferActions.h"
#include "app/RouteTable.h"
#include "ui/Control.h"

namespace r931 {

class AppProfiles;
class FileDialogs;
class Session;
class StageNotice;
class WindowBase;
class WindowPageHost;
class WindowPages;

// The caption buttons as InitWindow keeps them: a click whose control is
// not the kept one is not theirs.
struct WindowCaption {
  Control maxButton, restoreButton, minButton, skinButton;
};

struct WindowRouteParts {
  WindowBase& window;
  Session& session;
  WindowPages& pages;
  WindowPageHost& host;
  FileDialogs& fileDialogs;
  AppProfiles& appProfiles;
  StageNotice& stageNotice;
  const WindowCaption& caption;
  std::filesystem::path mainIni;
  std::function<void()> startUp;  // the "windowinit" work
  std::function<void()> cancel;   // "btn_cancel"
  std::function<void()> openSkinChooser;
  // Whether the library dialog is running one of its own changes.
  std::function<void(bool)> libraryActing;
};

class WindowRoutes {
 public:
  explicit WindowRoutes(WindowRouteParts parts);

  Handling Route(const Notification& notification) const { return table_.route(notification); }
  // A chosen entry of a page's popup menu.
  Handling RouteMenu(const MenuCommand& command) const { return table_.routeMenu(command); }

 private:
  void AddCaptionRows();
  void AddProfileRows();
  void AddWindowRows();
  void AddDeviceRows();
  // A click row that runs `action` and lets the rows after it run.
  void OnClick(const char* name, std::function<void()> action);
  void CaptionButton(const char* name, const Control WindowCaption::*button,
                     std::function<void()> show);

  void OnProfileOption(const Notification& n, int profile);
  Handling OnResetButton();
  void OpenWebsite();
  void OnScaleButton(const Control& button);
  void OnApply();

  WindowRouteParts parts_;
  ProfileTransferActions transfer_;
  RouteTable table_;
};

}  // namespace r931
