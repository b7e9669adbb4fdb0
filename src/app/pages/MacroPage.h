#pragma once

// The macro page: the name list (one row per stored macro), the selected
// macro's steps in the paired layout, their editor and the recorder. Every
// change of the steps is written to the macro's file at once, except a
// recording's, which is written when it stops (or before anything would
// lose it: another macro chosen, the window closing or hidden).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/MacroDialogs.h"
#include "app/pages/Page.h"
#include "app/pages/PageHost.h"
#include "macros/MacroList.h"
#include "platform/keyboard/KeyboardGrab.h"
#include "settings/DeviceRegions.h"

namespace r931 {

class DeviceLink;
class FileDialogs;
class MacroStepRows;
struct MacroStoreResult;

struct MacroPageServices {
  MacroList& macros;
  std::filesystem::path profileFolder;
  KeyboardGrab& grab;
  MacroDialogs& dialogs;
  DeviceLink& link;
  FileDialogs& files;
  // Milliseconds of a monotonic clock; wraps as a 32-bit tick count does.
  std::function<std::uint32_t()> nowMs;
};

class MacroPage final : public Page, private KeyboardGrabOwner {
 public:
  static constexpr int kNameRowHeight = 25;

  MacroPage(PageHost& host, MacroPageServices services);
  ~MacroPage() override;

  void AddRoutes(RouteTable& table) override;
  // The entries of the insert, name and step menus; false for others.
  bool OnMenuCommand(const QString& entry);

  // Shows the macros' names, the selected one chosen (its steps loaded).
  void ShowNames();

  bool recording() const { return recording_; }
  // Ends a recording as its stop does (the window closes or hides).
  void StopRecording();

  // The operations, as the page's controls and menus start them.
  void LoadSelectedMacro();
  bool SaveSelectedMacro();
  std::optional<std::size_t> NewMacro();
  void DeleteMacro();
  void RenameMacro();
  void ExportMacro();
  void ImportMacro();
  void InsertKey();
  void InsertClick(std::uint16_t downMessage, std::uint16_t upMessage);
  void DeleteStep();
  void EditStep();
  void AddDelay();
  void ToggleRecording();
  // The edit panel: the steps as single rows, moved and deleted there and
  // kept until its save or cancel.
  void EnterPanel();
  void OnPanelCommand(const QString& button);
  bool panelOpen() const { return panelOpen_; }
  // Sends every stored macro as one image; false when nothing was sent
  // (too large for the mouse's memory, or a store that cannot be read) or
  // the mouse did not take all of it (gone in the middle, say).
  bool DownloadMacros();
  // Takes the selected macro out of every button table (asked first).
  void ReleaseMacroBindings();

 private:
  void keyEvent(const KeyEvent& event) override;
  void grabLost() override;
  void RecordKeyEvent(const KeyEvent& event);
  void StartRecording();
  void ShowRecording(bool on);
  void SaveRecorded();
  void OnMacroChosen();
  void OpenListMenu(const Notification& n);
  void ShowNewMacro(const std::string& name, std::size_t index);
  void SayLimit();
  void Say(const char* textKey);
  // The text keys a refusal of the store is told with, where the
  // operation has words of its own.
  struct RefusalTexts;
  // Traces the store's refusal and tells the user what happened.
  void SayRefused(const MacroStoreResult& result, const RefusalTexts& texts);
  MacroStepRows Steps() const;
  Control NameList() const;

  PageHost& host_;
  MacroPageServices services_;
  void LeavePanel();
  void MovePanelRow(int from, int to);

  bool panelOpen_ = false;
  bool recording_ = false;
  bool recordedUnsaved_ = false;
  std::uint32_t lastEventMs_ = 0;
  // Survives recordings: a key held across a stop loses its next press.
  unsigned lastPressedKey_ = 0;
};

}  // namespace r931
