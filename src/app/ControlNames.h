/*
 * Holds every name the program looks up in the skin, as C strings and as families of numbered
 * names, plus the table kInSkin that pairs each name with the layout or menu that must hold it.
 * Family describes a numbered run of names; Member builds one name from it and IndexAfter reads
 * the number back, ignoring case. The detail helpers build kInSkin at compile time: Each turns a
 * plain list into rows for one file, Of makes a row that stands for a whole family, and Join
 * concatenates the arrays. kKnownAbsent and kMadeByProgram hold the names kept out of that table.
 */
#pragma once

// Every control, menu entry, layout and menu file the program looks up by
// name, spelled as the skin spells them (odd spellings included: they are
// the skin's names). kInSkin lists each with the layout or menu that must
// hold it; tests/app/SkinNamesTest.cpp checks the skin against that table.
// A new name goes here and into kInSkin, or into kKnownAbsent or
// kMadeByProgram with its reason.

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>

namespace r931::names {

// A family of indexed names: prefix, number, suffix ("ms_DPI" 1..5
// "_slider" is "ms_DPI1_slider" … "ms_DPI5_slider"). `first`..`last` are
// the numbers the skin must hold.
struct Family {
  // Comes before the number, so prefix "ms_key_" and number 3 give "ms_key_3".
  const char* prefix;
  // first..last is inclusive at both ends, so a family from 0 to 2 has three members.
  int first;
  // A range whose last is below first, such as InSkin's default 0..-1, has no members at all.
  int last;
  // Empty by default, so a family without a suffix ends at the number.
  const char* suffix = "";
};

// A name of this file as the controls take it.
inline QString Name(const char* name) {
  // QLatin1String reads the bytes as Latin-1, and every name in this file is plain ASCII.
  return QLatin1String(name);
}

// The family's member `number`.
inline QString Member(const Family& family, int number) {
  // The number is written in decimal with no padding, so member 3 of kStageSliders is
  // "ms_DPI3_slider" and member 12 of a "tray_profile_" family is "tray_profile_12".
  return QLatin1String(family.prefix) + QString::number(number) + QLatin1String(family.suffix);
}

// The decimal number between `prefix` and `suffix` in a control name
// ("ms_DPI3_slider" -> 3), compared without regard to case; -1 when the
// name has another form.
inline int IndexAfter(const QString& name, const QString& prefix, const QString& suffix = {}) {
  // At least one character must lie between prefix and suffix: "ms_DPI_slider" read against
  // "ms_DPI" and "_slider" gives -1.
  if (name.size() <= prefix.size() + suffix.size()) return -1;
  if (!name.startsWith(prefix, Qt::CaseInsensitive)) return -1;
  // With the default empty suffix, endsWith is true for every name, so only the prefix and the
  // digits decide.
  if (!name.endsWith(suffix, Qt::CaseInsensitive)) return -1;
  // The middle part, from the end of the prefix to the start of the suffix; for "ms_DPI3_slider"
  // that is "3".
  const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
  // At most four digits, so toInt cannot overflow and a result stays within 0..9999.
  if (digits.size() > 4) return -1;
  for (const QChar c : digits) {
    // QChar::isDigit also accepts digits of other scripts; the check against '9' keeps only the
    // ASCII digits 0 to 9.
    if (!c.isDigit() || c.unicode() > '9') return -1;
  }
  // Leading zeros are accepted: "ms_DPI03_slider" gives 3, the same as "ms_DPI3_slider".
  return digits.toInt();
}

// The number of `name` as a member of `family` (any number, not only
// first..last); -1 for a name of another form.
inline int IndexAfter(const QString& name, const Family& family) {
  // Only the family's prefix and suffix are used; first..last is not checked, so "ms_key_42" gives
  // 42 for kButtons even though kButtons ends at 6.
  return IndexAfter(name, QLatin1String(family.prefix), QLatin1String(family.suffix));
}

// ---- layouts (res.xml ids and files) -------------------------------------

inline constexpr char kMainLayoutId[] = "XML_MAIN";
inline constexpr char kMessageLayoutId[] = "XML_MSG";
inline constexpr char kSkinChooserLayoutId[] = "XML_SKIN";
// The layout files that kInSkin names as the place where each control must be found.
inline constexpr char kMainLayout[] = "main.xml";
inline constexpr char kButtonsLayout[] = "Mouse_key.xml";
inline constexpr char kDpiLayout[] = "Mouse_DPI.xml";
inline constexpr char kLightingLayout[] = "Mouse_deng.xml";
inline constexpr char kMacroLayout[] = "Mouse_macro.xml";
inline constexpr char kPointerLayout[] = "Mouse_cursor.xml";
inline constexpr char kMessageLayout[] = "msgwnd.xml";
inline constexpr char kDelayLayout[] = "delay.xml";
inline constexpr char kNameLayout[] = "name.xml";
inline constexpr char kMacroSetLayout[] = "marcoset.xml";
inline constexpr char kKeyboardKeyLayout[] = "Kbkeyset.xml";
inline constexpr char kSkinChooserLayout[] = "skin.xml";
inline constexpr char kPaletteLayout[] = "GmPalletDialog.xml";
inline constexpr char kAppRulesLayout[] = "apprules.xml";
inline constexpr char kLibraryLayout[] = "library.xml";

// The page tags main.xml must hold (ui/PageTags.cpp maps them to files).
inline constexpr std::array<const char*, 5> kMainPageTags{"MS_Key_UI", "MS_DPI_UI", "MS_Deng_UI",
                                                          "MS_Macro_UI", "MS_CURSOR_UI"};

// ---- menus -----------------------------------------------------------------

inline constexpr char kKeyMenu[] = "keymenu.xml";
inline constexpr char kMainMenu[] = "menu.xml";
inline constexpr char kTrayMenu[] = "menu1.xml";
inline constexpr char kInsertKeyMenu[] = "insertKey.xml";
inline constexpr char kMacroNameMenu[] = "macroname.xml";
inline constexpr char kMacroActionMenu[] = "macroaction.xml";
// Every menu file in one list. kInSkin requires entries from four of them; the main and tray menus
// have no rows there.
inline constexpr std::array<const char*, 6> kMenus{
    kKeyMenu, kMainMenu, kTrayMenu, kInsertKeyMenu, kMacroNameMenu, kMacroActionMenu};

// The key menu's entries.
inline constexpr Family kNormalEntries{"ms_normal_", 0, 8};
// Inclusive range: ms_dpi_0, ms_dpi_1 and ms_dpi_2, three entries.
inline constexpr Family kDpiEntries{"ms_dpi_", 0, 2};
// ms_combo_0 to ms_combo_13, fourteen entries.
inline constexpr Family kComboEntries{"ms_combo_", 0, 13};
// ms_media_0 to ms_media_17, eighteen entries.
inline constexpr Family kMediaEntries{"ms_media_", 0, 17};
inline constexpr char kThreeClickEntry[] = "ms_three_btn";
inline constexpr char kEnableEntry[] = "ms_enable_btn";
inline constexpr char kKeyboardEntry[] = "ms_keyboard_btn";
inline constexpr char kMacroEntry[] = "ms_macro_btn";
// The macro editor's menus.
inline constexpr Family kInsertKeyEntries{"insert_key_", 0, 4};
// macro_name_0 to macro_name_4; the action menu below has only macro_action_0 and macro_action_1.
inline constexpr Family kMacroNameEntries{"macro_name_", 0, 4};
inline constexpr Family kMacroActionEntries{"macro_action_", 0, 1};

// ---- main.xml ----------------------------------------------------------------

inline constexpr char kRoot[] = "root";
inline constexpr char kCloseButton[] = "closebtn";
// kMaxButton and kRestoreButton are separate names, and kInSkin requires both in main.xml.
inline constexpr char kMaxButton[] = "maxbtn";
inline constexpr char kRestoreButton[] = "restorebtn";
inline constexpr char kMinButton[] = "minbtn";
inline constexpr char kSkinButton[] = "skinbtn";
inline constexpr char kWebButton[] = "web_btn";
inline constexpr char kNetButton[] = "btn_net";
inline constexpr char kMenuButton[] = "menubtn";
inline constexpr char kScaleButton[] = "dpi_btn";
// The four tab names enter kInSkin through detail::Each at the end of the table, all under
// main.xml.
inline constexpr std::array<const char*, 4> kTabs{"ms_key_Op_tab", "ms_rich_Op_tab",
                                                  "ms_macro_Op_tab", "ms_cursor_Op_tab"};
inline constexpr char kTabLayout[] = "key_tab_switch";
// Three options, mode_option_0 to mode_option_2, numbered from 0.
inline constexpr Family kProfileOptions{"mode_option_", 0, 2};
inline constexpr char kApplyButton[] = "btn_apply";
inline constexpr char kCancelButton[] = "btn_cancel";
inline constexpr char kResetButton[] = "btn_reset";
inline constexpr char kExportButton[] = "btn_export";
inline constexpr char kImportButton[] = "btn_import";
// The table requires these three in main.xml. kKnownAbsent notes that the skin's sidebar offers
// the import and export operations through them.
inline constexpr char kDeviceImportButton[] = "ms_pro_device_import_btn";
inline constexpr char kDeviceExportButton[] = "ms_pro_device_export_btn";
inline constexpr char kDeviceResetButton[] = "ms_pro_device_reset_btn";
inline constexpr char kAppRulesButton[] = "ms_app_rules_btn";
inline constexpr char kLibraryButton[] = "ms_profile_library_btn";
inline constexpr char kProfileHeading[] = "profile_heading";
inline constexpr char kProgress[] = "setting_progress";
inline constexpr char kTestLabel[] = "str_test";

// ---- Mouse_key.xml: the buttons page and the function tab ------------------

inline constexpr Family kButtons{"ms_key_", 0, 6};
// Same prefix as kButtons with the suffix "_0": member 2 is "ms_key_2_0". IndexAfter of that name
// against kButtons gives -1, because the digit run "2_0" holds a non-digit.
inline constexpr Family kButtonPictures{"ms_key_", 0, 6, "_0"};
inline constexpr char kDeviceKey[] = "ms_dkey_0";
inline constexpr char kFunctionTab[] = "ms_tab_function";
inline constexpr char kFunctionList[] = "ms_key_fct_combo";
// One page per item of kFunctionList; a user's pick turns it (a connection
// of the layout), code selects both.
inline constexpr char kFunctionPages[] = "ms_key_fct_pages";
// Two runs with one prefix, 11..14 and 21..26; the table requires no "ms_key_fct_combo_" number
// from 15 to 20.
inline constexpr Family kFunctionListsA{"ms_key_fct_combo_", 11, 14};
inline constexpr Family kFunctionListsB{"ms_key_fct_combo_", 21, 26};
inline constexpr char kFunctionEdit11[] = "ms_key_fct_edit_11";
inline constexpr char kFunctionEdit12[] = "ms_key_fct_edit_12";
// Edits 15..21 and 23..25 are required as families, and 11 and 12 as single names. Number 22 is
// required by neither.
inline constexpr Family kFunctionEditsA{"ms_key_fct_edit_", 15, 21};
inline constexpr Family kFunctionEditsB{"ms_key_fct_edit_", 23, 25};
// Member 21 of kFunctionEditsA, so the table requires it through that family and not by this name.
inline constexpr char kFunctionKeyEdit[] = "ms_key_fct_edit_21";
// Member 23 of kFunctionListsB, so the table requires it through that family.
inline constexpr char kFunctionMacroList[] = "ms_key_fct_combo_23";
inline constexpr char kFunctionSave[] = "ms_key_butt_keysave";
inline constexpr char kFunctionDefault[] = "ms_key_butt_keydefalut";

// ---- Mouse_DPI.xml ---------------------------------------------------------

inline constexpr Family kStageSliders{"ms_DPI", 1, 5, "_slider"};
// The labels, colour buttons and options share the sliders' range 1..5, so IndexAfter gives the
// stage of any of them: "dpi_check_4" gives 4.
inline constexpr Family kStageLabels{"dpi_label_", 1, 5};
inline constexpr Family kStageColourButtons{"ms_DPIcolor_btn_", 1, 5};
inline constexpr Family kStageOptions{"dpi_check_", 1, 5};
inline constexpr char kReportSlider[] = "report_slider";
inline constexpr char kReportValue[] = "report_rate_value";
// Ours: the desktop notice when the mouse's DPI button changes the stage.
inline constexpr char kDpiNoticeCheck[] = "ms_dpi_notice_check";

// ---- Mouse_deng.xml ------------------------------------------------------------

inline constexpr Family kLightModes{"light_mode_", 0, 3};
inline constexpr char kLightList[] = "light_combo";
inline constexpr char kBreathLevel[] = "breath_combo_light";
inline constexpr char kBreathSpeed[] = "breath_combo_speed";
inline constexpr char kBlinkLevel[] = "blink_combo_light";
inline constexpr char kBlinkSpeed[] = "blink_combo_speed";
inline constexpr char kReactLevel[] = "react_combo_light";
inline constexpr char kReactSpeed[] = "react_combo_speed";
inline constexpr char kCloseLevel[] = "close_combo_light";
inline constexpr char kCloseSpeed[] = "close_combo_speed";
inline constexpr char kLightPalette[] = "ms_deng_Color_Pallet";

// ---- Mouse_macro.xml -----------------------------------------------------------

inline constexpr char kMacroNameList[] = "ms_MacroName_list";
inline constexpr char kMacroStepList[] = "ms_Macro_list";
inline constexpr char kNewMacroButton[] = "new_macro_btn";
inline constexpr char kDeleteMacroButton[] = "delete_macro_btn";
// Its name differs from kDeleteMacroButton's only by the trailing "1"; kInSkin requires both in
// Mouse_macro.xml.
inline constexpr char kReleaseMacroButton[] = "delete_macro_btn1";
inline constexpr char kInsertStepButton[] = "insert_key_btn";
inline constexpr char kEditStepButton[] = "key_modify_btn";
inline constexpr char kDeleteStepButton[] = "key_delete_btn";
inline constexpr char kRecordCheck[] = "record_check";
inline constexpr char kRecordLabel[] = "record_label";
inline constexpr char kDelayCheck[] = "delay_check";
inline constexpr char kDownloadMacros[] = "ms_key_butt_prosave";
inline constexpr char kMacroEditTab[] = "ms_tab_macro_edit";
inline constexpr char kMacroSaveOrCancelTab[] = "ms_macro_tab_saveorcancel";
inline constexpr char kMacroNameSubmit[] = "ms_macro_btn_name_sub";
inline constexpr char kMacroNameEdit[] = "ms_MacroName";
inline constexpr char kMacroMouseEvent[] = "ms_MacroMouseEvent";
// Ours: opens the edit panel.
inline constexpr char kMacroPanelButton[] = "ms_macro_btn_panel";
// Eight edit-panel buttons, required in Mouse_macro.xml through detail::Each at the end of
// kInSkin.
inline constexpr std::array<const char*, 8> kMacroEditPanel{
    "ms_macro_btn_down",       "ms_macro_btn_up",     "ms_macro_btn_uptop",
    "ms_macro_btn_downbottom", "ms_macro_btn_delete", "ms_macro_btn_deleteall",
    "ms_macro_btn_cancel",     "ms_macro_btn_save"};

// ---- Mouse_cursor.xml ------------------------------------------------------------

inline constexpr char kMoveSlider[] = "move_slider";
inline constexpr char kMoveValue[] = "move_speed_value";
inline constexpr char kScrollSlider[] = "scroll_slider";
inline constexpr char kScrollValue[] = "scroll_speed_value";
inline constexpr char kScrollCheck[] = "scroll_check";
inline constexpr char kClickSlider[] = "click_slider";
inline constexpr char kMoveCheck[] = "move_check";
inline constexpr char kDefaultSpeedSlider[] = "ms_point_speed_slider";
inline constexpr char kDefaultWheelEdit[] = "ms_gunlun_speed_edit";
inline constexpr char kPointerDefaults[] = "ms_one_profile_default";

// ---- the dialogs ---------------------------------------------------------------

// msgwnd.xml (ui/MsgWnd.cpp looks these up; ui cannot include app).
inline constexpr char kMessageText[] = "MessageText";
// msgwnd.xml, delay.xml, name.xml
inline constexpr char kConfirmButton[] = "confirm_btn";
// One name shared by several dialogs: kInSkin requires it in msgwnd.xml, delay.xml, name.xml,
// apprules.xml and library.xml.
inline constexpr char kDialogCancelButton[] = "cancel_btn";
// delay.xml, name.xml
inline constexpr char kDialogEdit[] = "x_edit";
// marcoset.xml
inline constexpr char kMacroSetList[] = "MacroName_list";
// check_end_1 to check_end_3, numbered from 1.
inline constexpr Family kMacroSetEnds{"check_end_", 1, 3};
inline constexpr char kMacroSetCount[] = "cir_num_edit";
inline constexpr char kMacroSetConfirm[] = "macro_btn_confirm";
inline constexpr char kMacroSetCancel[] = "macro_btn_cancel";
// Kbkeyset.xml
inline constexpr char kKeyboardKeyEdit[] = "kb_name_edit";
inline constexpr char kKeyboardKeyConfirm[] = "kb_set_confirm";
inline constexpr char kKeyboardKeyCancel[] = "kb_set_cancel";
// skin.xml
inline constexpr char kSkinImageButton[] = "skin_image_btn";
inline constexpr char kSkinColourButton[] = "skin_color_btn";
inline constexpr char kSkinImage[] = "skin_image";
inline constexpr char kSkinColour[] = "skin_color";
inline constexpr char kSkinTab[] = "skin_tab";
inline constexpr char kSkinReset[] = "skin_reset";
// kInSkin requires all seven skin.xml names in that layout.
inline constexpr char kSkinCustom[] = "skin_Custom";
// GmPalletDialog.xml
inline constexpr char kPalette[] = "Pallet";
inline constexpr char kPalettePreview[] = "color_show_btn";
inline constexpr char kPaletteOk[] = "okbtn";
inline constexpr char kPaletteCaption[] = "dlg_caption";
// ms_dpi_color_png_0 to ms_dpi_color_png_29, thirty swatches, all required in GmPalletDialog.xml.
inline constexpr Family kPaletteSwatches{"ms_dpi_color_png_", 0, 29};

// apprules.xml (with kConfirmButton and kDialogCancelButton)
inline constexpr char kRulesList[] = "rules_list";
// The rules dialog's own names. The table also requires kConfirmButton and kDialogCancelButton in
// apprules.xml.
inline constexpr char kRulesClassEdit[] = "rules_class_edit";
inline constexpr char kRulesPickButton[] = "rules_pick_btn";
inline constexpr char kRulesProfileCombo[] = "rules_profile_combo";
inline constexpr char kRulesAddButton[] = "rules_add_btn";
inline constexpr char kRulesRemoveButton[] = "rules_remove_btn";
inline constexpr char kRulesFallbackCombo[] = "rules_fallback_combo";
inline constexpr char kRulesStatus[] = "rules_status";

// ---- library.xml: the profile library -----------------------------------------

inline constexpr char kLibraryList[] = "library_list";
inline constexpr char kLibraryNameEdit[] = "library_name_edit";
inline constexpr char kLibrarySourceCombo[] = "library_source_combo";
inline constexpr char kLibraryNewButton[] = "library_new_btn";
inline constexpr char kLibraryDuplicateButton[] = "library_duplicate_btn";
inline constexpr char kLibraryRenameButton[] = "library_rename_btn";
inline constexpr char kLibraryDeleteButton[] = "library_delete_btn";
inline constexpr char kLibraryImportButton[] = "library_import_btn";
inline constexpr char kLibraryExportButton[] = "library_export_btn";
inline constexpr char kLibraryUseButton[] = "library_use_btn";
// For library.xml the table requires kDialogCancelButton but not kConfirmButton.
inline constexpr char kLibraryStatus[] = "library_status";

// ---- styles.xml ------------------------------------------------------------------

// The macro step list's row styles.
inline constexpr std::array<const char*, 11> kMacroStyles{
    "macro_up_style",          "macro_down_style",           "macro_mouse_style",
    "macro_key_style",         "macro_delay_icon_style",     "macro_delay_time_style",
    "macro_label_mouse_style", "macro_label_keyboard_style", "macro_label_text_style",
    "macro_label_down_style",  "macro_label_up_style"};

// ---- names the skin does not hold --------------------------------------------

// Routed by name, but the skin has no such controls: its sidebar offers
// the same operations as "ms_pro_device_import_btn" and
// "ms_pro_device_export_btn". A skin that brings them back gets both.
inline constexpr std::array<const char*, 2> kKnownAbsent{kExportButton, kImportButton};

// Names of rows and entries the program makes itself, never the skin's:
// the rows of the macro name list, the macro step list's rows (routed by
// name), the tray menu's closing entry and the rows of the rules dialog.
inline constexpr char kMacroNameRow[] = "macro_name";
inline constexpr char kMacroActionRow[] = "ms_macro_action";
inline constexpr char kMacroDelayRow[] = "ms_macro_delay";
inline constexpr char kExitEntry[] = "exit";
inline constexpr char kRulesRow[] = "rule";
inline constexpr char kLibraryRow[] = "library_profile";
// A single entry name, apart from the numbered entries that follow.
inline constexpr char kTrayProfilesEntry[] = "tray_profiles";
// The tray's profile entries: "tray_profile_" and the profile's index.
inline constexpr char kTrayProfileEntry[] = "tray_profile_";
// Numbers 0..99 give "tray_profile_0" to "tray_profile_99". The prefix is kTrayProfileEntry, so
// IndexAfter(name, kTrayProfileEntries) gives the index back: "tray_profile_12" gives 12.
inline constexpr Family kTrayProfileEntries{kTrayProfileEntry, 0, 99};
// Holds the bare prefix "tray_profile_", not the numbered names; none of these eight names appears
// in kInSkin.
inline constexpr std::array<const char*, 8> kMadeByProgram{
    kMacroNameRow, kMacroActionRow, kMacroDelayRow,     kExitEntry,
    kRulesRow,     kLibraryRow,     kTrayProfilesEntry, kTrayProfileEntry};

// ---- the table -------------------------------------------------------------------

// A name, or (name null) every member first..last of a family, that the
// layout or menu `file` must hold.
struct InSkin {
  // A layout or menu file name, as in the constants above.
  const char* file;
  // Null when the row stands for every member of `family`.
  const char* name;
  // The default range 0..-1 has no members, so a row built from a name alone names no family.
  Family family{"", 0, -1};
};

namespace detail {
template <std::size_t N>
constexpr auto Each(const char* file, const std::array<const char*, N>& list) {
  // Each name of the list becomes a row for `file`, with the family left at its empty default.
  std::array<InSkin, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = InSkin{file, list[i]};
  return out;
}
template <std::size_t... N>
constexpr auto Join(const std::array<InSkin, N>&... parts) {
  // The result's length is the sum of the parts' lengths: parts of 3 and 4 rows make 7.
  std::array<InSkin, (N + ...)> out{};
  // The running offset: each part is copied at `at`, which then grows by that part's N. The comma
  // fold keeps the parts in argument order, so parts of 3 and 4 rows land at 0..2 and 3..6. The
  // offset is cast because iterator offsets are signed.
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N),
   ...);
  return out;
}
constexpr InSkin Of(const char* file, const Family& family) {
  // A row with a null name, standing for first..last of the family.
  return InSkin{file, nullptr, family};
}
}  // namespace detail

// A literal list of rows, then the main tabs under main.xml and the macro edit panel under
// Mouse_macro.xml appended by Join. to_array fixes the literal's length so that Join can size the
// result. The same name may appear under several files, as kCloseButton does for main.xml,
// msgwnd.xml and GmPalletDialog.xml. Neither name from kKnownAbsent nor any from kMadeByProgram
// appears here.
inline constexpr auto kInSkin =
    detail::Join(std::to_array<InSkin>({
                     {kMainLayout, kRoot},
                     {kMainLayout, kCloseButton},
                     {kMainLayout, kMaxButton},
                     {kMainLayout, kRestoreButton},
                     {kMainLayout, kMinButton},
                     {kMainLayout, kSkinButton},
                     {kMainLayout, kWebButton},
                     {kMainLayout, kNetButton},
                     {kMainLayout, kMenuButton},
                     {kMainLayout, kScaleButton},
                     {kMainLayout, kTabLayout},
                     detail::Of(kMainLayout, kProfileOptions),
                     {kMainLayout, kApplyButton},
                     {kMainLayout, kCancelButton},
                     {kMainLayout, kResetButton},
                     {kMainLayout, kDeviceImportButton},
                     {kMainLayout, kDeviceExportButton},
                     {kMainLayout, kDeviceResetButton},
                     {kMainLayout, kAppRulesButton},
                     {kMainLayout, kLibraryButton},
                     {kMainLayout, kProfileHeading},
                     {kMainLayout, kProgress},
                     {kMainLayout, kTestLabel},

                     detail::Of(kButtonsLayout, kButtons),
                     detail::Of(kButtonsLayout, kButtonPictures),
                     {kButtonsLayout, kDeviceKey},
                     {kButtonsLayout, kFunctionTab},
                     {kButtonsLayout, kFunctionList},
                     {kButtonsLayout, kFunctionPages},
                     detail::Of(kButtonsLayout, kFunctionListsA),
                     detail::Of(kButtonsLayout, kFunctionListsB),
                     {kButtonsLayout, kFunctionEdit11},
                     {kButtonsLayout, kFunctionEdit12},
                     detail::Of(kButtonsLayout, kFunctionEditsA),
                     detail::Of(kButtonsLayout, kFunctionEditsB),
                     {kButtonsLayout, kFunctionSave},
                     {kButtonsLayout, kFunctionDefault},

                     detail::Of(kDpiLayout, kStageSliders),
                     detail::Of(kDpiLayout, kStageLabels),
                     detail::Of(kDpiLayout, kStageColourButtons),
                     detail::Of(kDpiLayout, kStageOptions),
                     {kDpiLayout, kReportSlider},
                     {kDpiLayout, kReportValue},
                     {kDpiLayout, kDpiNoticeCheck},

                     detail::Of(kLightingLayout, kLightModes),
                     {kLightingLayout, kLightList},
                     {kLightingLayout, kBreathLevel},
                     {kLightingLayout, kBreathSpeed},
                     {kLightingLayout, kBlinkLevel},
                     {kLightingLayout, kBlinkSpeed},
                     {kLightingLayout, kReactLevel},
                     {kLightingLayout, kReactSpeed},
                     {kLightingLayout, kCloseLevel},
                     {kLightingLayout, kCloseSpeed},
                     {kLightingLayout, kLightPalette},

                     {kMacroLayout, kMacroNameList},
                     {kMacroLayout, kMacroStepList},
                     {kMacroLayout, kMacroPanelButton},
                     {kMacroLayout, kNewMacroButton},
                     {kMacroLayout, kDeleteMacroButton},
                     {kMacroLayout, kReleaseMacroButton},
                     {kMacroLayout, kInsertStepButton},
                     {kMacroLayout, kEditStepButton},
                     {kMacroLayout, kDeleteStepButton},
                     {kMacroLayout, kRecordCheck},
                     {kMacroLayout, kRecordLabel},
                     {kMacroLayout, kDelayCheck},
                     {kMacroLayout, kDownloadMacros},
                     {kMacroLayout, kMacroEditTab},
                     {kMacroLayout, kMacroSaveOrCancelTab},
                     {kMacroLayout, kMacroNameSubmit},
                     {kMacroLayout, kMacroNameEdit},
                     {kMacroLayout, kMacroMouseEvent},

                     {kPointerLayout, kMoveSlider},
                     {kPointerLayout, kMoveValue},
                     {kPointerLayout, kScrollSlider},
                     {kPointerLayout, kScrollValue},
                     {kPointerLayout, kScrollCheck},
                     {kPointerLayout, kClickSlider},
                     {kPointerLayout, kMoveCheck},
                     {kPointerLayout, kDefaultSpeedSlider},
                     {kPointerLayout, kDefaultWheelEdit},
                     {kPointerLayout, kPointerDefaults},

                     {kMessageLayout, kMessageText},
                     {kMessageLayout, kConfirmButton},
                     {kMessageLayout, kDialogCancelButton},
                     {kMessageLayout, kCloseButton},
                     {kDelayLayout, kDialogEdit},
                     {kDelayLayout, kConfirmButton},
                     {kDelayLayout, kDialogCancelButton},
                     {kNameLayout, kDialogEdit},
                     {kNameLayout, kConfirmButton},
                     {kNameLayout, kDialogCancelButton},
                     {kMacroSetLayout, kMacroSetList},
                     detail::Of(kMacroSetLayout, kMacroSetEnds),
                     {kMacroSetLayout, kMacroSetCount},
                     {kMacroSetLayout, kMacroSetConfirm},
                     {kMacroSetLayout, kMacroSetCancel},
                     {kKeyboardKeyLayout, kKeyboardKeyEdit},
                     {kKeyboardKeyLayout, kKeyboardKeyConfirm},
                     {kKeyboardKeyLayout, kKeyboardKeyCancel},
                     {kSkinChooserLayout, kSkinImageButton},
                     {kSkinChooserLayout, kSkinColourButton},
                     {kSkinChooserLayout, kSkinImage},
                     {kSkinChooserLayout, kSkinColour},
                     {kSkinChooserLayout, kSkinTab},
                     {kSkinChooserLayout, kSkinReset},
                     {kSkinChooserLayout, kSkinCustom},
                     {kPaletteLayout, kPalette},
                     {kPaletteLayout, kPalettePreview},
                     {kPaletteLayout, kPaletteOk},
                     {kPaletteLayout, kCloseButton},
                     {kPaletteLayout, kPaletteCaption},
                     detail::Of(kPaletteLayout, kPaletteSwatches),
                     {kAppRulesLayout, kRulesList},
                     {kAppRulesLayout, kRulesClassEdit},
                     {kAppRulesLayout, kRulesPickButton},
                     {kAppRulesLayout, kRulesProfileCombo},
                     {kAppRulesLayout, kRulesAddButton},
                     {kAppRulesLayout, kRulesRemoveButton},
                     {kAppRulesLayout, kRulesFallbackCombo},
                     {kAppRulesLayout, kRulesStatus},
                     {kAppRulesLayout, kConfirmButton},
                     {kAppRulesLayout, kDialogCancelButton},
                     {kLibraryLayout, kLibraryList},
                     {kLibraryLayout, kLibraryNameEdit},
                     {kLibraryLayout, kLibrarySourceCombo},
                     {kLibraryLayout, kLibraryNewButton},
                     {kLibraryLayout, kLibraryDuplicateButton},
                     {kLibraryLayout, kLibraryRenameButton},
                     {kLibraryLayout, kLibraryDeleteButton},
                     {kLibraryLayout, kLibraryImportButton},
                     {kLibraryLayout, kLibraryExportButton},
                     {kLibraryLayout, kLibraryUseButton},
                     {kLibraryLayout, kLibraryStatus},
                     {kLibraryLayout, kDialogCancelButton},

                     detail::Of(kKeyMenu, kNormalEntries),
                     detail::Of(kKeyMenu, kDpiEntries),
                     detail::Of(kKeyMenu, kComboEntries),
                     detail::Of(kKeyMenu, kMediaEntries),
                     {kKeyMenu, kThreeClickEntry},
                     {kKeyMenu, kEnableEntry},
                     {kKeyMenu, kKeyboardEntry},
                     {kKeyMenu, kMacroEntry},
                     detail::Of(kInsertKeyMenu, kInsertKeyEntries),
                     detail::Of(kMacroNameMenu, kMacroNameEntries),
                     detail::Of(kMacroActionMenu, kMacroActionEntries),
                 }),
                 detail::Each(kMainLayout, kTabs), detail::Each(kMacroLayout, kMacroEditPanel));

}  // namespace r931::names
