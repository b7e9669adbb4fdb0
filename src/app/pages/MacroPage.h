#pragma once

// The macro page: a view over the macro book. It shows the name list (one
// row per stored macro), the selected macro's steps in the paired layout
// or the edit panel's single rows, turns clicks, menus and keys into the
// book's operations, says what they refused or failed, and draws again
// from the book's change notifications.

#include <cstdint>
#include <optional>

#include "app/pages/MacroDialogs.h"
#include "app/pages/Page.h"
#include "app/pages/PageHost.h"
#include "platform/keyboard/KeyboardGrab.h"
#include "session/MacroBook.h"

namespace r931 {

class FileDialogs;
class MacroStepRows;

struct MacroPageServices {
  MacroBook& book;
  KeyboardGrab& grab;
  MacroDialogs& dialogs;
  FileDialogs& files;
};

class MacroPage final : public Page, private KeyboardGrabOwner {
 public:
  static constexpr int kNameRowHeight = 25;

  MacroPage(PageHost& host, MacroPageServices services);
  ~MacroPage() override;

  void AddRoutes(RouteTable& table) override;
  // The entries of the insert, name and step menus (rows of AddRoutes),
  // through the page's own rows; false for others.
  bool OnMenuCommand(const QString& entry);
  // What the book changed, drawn again.
  void OnChange(const SessionChange& change);

  // Shows the macros' names, the selected one chosen (its steps shown).
  void ShowNames();

  bool recording() const { return services_.book.recording(); }
  // Ends a recording as its stop does (the window closes or hides).
  void StopRecording();

  // The operations, as the page's controls and menus start them.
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
  // A panel button's click, through the page's own rows.
  void OnPanelCommand(const QString& button);
  bool panelOpen() const { return services_.book.panelOpen(); }
  // Sends every stored macro as one image (through the host, which shows
  // the progress); false when nothing was sent or the mouse did not take
  // all of it.
  bool DownloadMacros();
  // Takes the selected macro out of every button table (asked first).
  void ReleaseMacroBindings();

  // Says why a download sent nothing or failed; nothing when it was done.
  static void SayDownloadResult(PageHost& host, const OperationResult& result);

 private:
  void AddMenuRows(RouteTable& table);
  void AddPanelRows(RouteTable& table);
  void SavePanel();
  void keyEvent(const KeyEvent& event) override;
  void grabLost() override;
  void StartRecording();
  void ShowRecording(bool on);
  void ShowPanel(bool open);
  void ShowSteps(bool selectFirst);
  void SayStepsResult(const OperationResult& result);
  void OnMacroChosen();
  void OpenListMenu(const Notification& n);
  void SayLimit();
  void Say(const char* textKey);
  // The text keys a refusal is told with, where the operation has words of
  // its own.
  struct RefusalTexts;
  // Traces the refusal or failure and tells the user what happened.
  void SayRefused(const OperationResult& result, const RefusalTexts& texts);
  MacroStepRows Steps() const;
  Control NameList() const;

  PageHost& host_;
  MacroPageServices services_;
};

}  // namespace r931
