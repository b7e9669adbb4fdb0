#pragma once

// The colour palette dialog: the user picks a DPI stage's indicator colour
// in the palette or from the preset swatches; the preview shows the colour
// that OK hands back.

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

#include "app/ControlNames.h"
#include "ui/WindowBase.h"

namespace r931 {

struct PalletChoice {
  int result = 0;   // CPalletDialog::kResultOk with a colour, else another value
  QRgb colour = 0;  // ARGB, valid with kResultOk
};

class CPalletDialog : public WindowBase {
  Q_OBJECT
 public:
  static constexpr int kResultOk = 1;
  static constexpr int kResultClosed = 2;
  static constexpr std::size_t kPresetCount = 30;
  static const std::array<QRgb, kPresetCount> kPresets;
  // The dialog's top-left corner relative to the cursor when it opens.
  static constexpr int kCursorOffsetX = -20;
  static constexpr int kCursorOffsetY = 20;

  explicit CPalletDialog(QRgb initial);

  QString GetSkinFile() const override { return QLatin1String(names::kPaletteLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  QRgb colour() const { return colour_; }

  // Opens the dialog owned by `owner` at the cursor and runs it until it is
  // closed. A layout that cannot be built answers with result 0.
  static PalletChoice Choose(QWidget* owner, QRgb initial);
  static QString Title();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ShowColour(QRgb colour);
  bool InCaptionBand(const QPoint& point) const;

  QRgb colour_;
};

}  // namespace r931
