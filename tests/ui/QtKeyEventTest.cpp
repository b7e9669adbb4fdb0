/*
 * Checks KeyEventFromQt row by row. A Qt key event becomes one KeyEvent of virtual key and press
 * flag, chosen by the scan code when there is one and by the Qt key otherwise. Auto-repeats and
 * keys without a code give nothing.
 */
#include <QKeyEvent>

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/QtKeyEvent.h"

namespace r931 {
namespace {

struct QtKeyRow {
  const char* name;
  QEvent::Type type;
  int qtKey;
  quint32 scanCode;  // evdev code + 8, or 0 when the platform gave none
  bool autoRepeat;
  std::optional<KeyEvent> expected;
};

// X11 key codes are evdev codes offset by 8, the form the scan code takes under X.
constexpr quint32 X(int evdev) {
  return static_cast<quint32>(evdev) + 8;
}

class QtKeyEventTest : public ::testing::TestWithParam<QtKeyRow> {};

TEST_P(QtKeyEventTest, GivesThePhysicalKeyOnceOrNothing) {
  const QtKeyRow& row = GetParam();
  // Native virtual key and modifiers stay 0; only type, Qt key, scan code and the auto-repeat flag
  // vary between rows.
  const QKeyEvent event(row.type, row.qtKey, Qt::NoModifier, row.scanCode, 0, 0, QString(),
                        row.autoRepeat);
  EXPECT_EQ(KeyEventFromQt(event), row.expected);
}

// Each row's name field becomes its test name, so it must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Rows, QtKeyEventTest,
    ::testing::Values(
        QtKeyRow{"Press", QEvent::KeyPress, Qt::Key_A, X(KEY_A), false, KeyEvent{0x41, true}},
        QtKeyRow{"Release", QEvent::KeyRelease, Qt::Key_A, X(KEY_A), false, KeyEvent{0x41, false}},
        QtKeyRow{"ScanCodeTellsRightFromLeft", QEvent::KeyPress, Qt::Key_Control, X(KEY_RIGHTCTRL),
                 false, KeyEvent{0xA3, true}},
        QtKeyRow{"QtKeyWithoutScanCode", QEvent::KeyRelease, Qt::Key_Enter, 0, false,
                 KeyEvent{0x101, false}},
        QtKeyRow{"RepeatedPress", QEvent::KeyPress, Qt::Key_A, X(KEY_A), true, std::nullopt},
        QtKeyRow{"RepeatedRelease", QEvent::KeyRelease, Qt::Key_A, X(KEY_A), true, std::nullopt},
        QtKeyRow{"NoCodeOfOurs", QEvent::KeyPress, Qt::Key_unknown, 0, false, std::nullopt}),
    [](const ::testing::TestParamInfo<QtKeyRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace r931
