#include "app/PalletDialog.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMouseEvent>
#include <QWindow>
#include <QtDebug>

#include "app/ControlNames.h"
#include "ui/Ui.h"

namespace r931 {
namespace {

const QString kPalette = QLatin1String(names::kPalette);
const QString kPreview = QLatin1String(names::kPalettePreview);
const QString kOk = QLatin1String(names::kPaletteOk);
const QString kClose = QLatin1String(names::kCloseButton);
const QString kSwatchPrefix = QLatin1String(names::kPaletteSwatches.prefix);
const QString kCaption = QLatin1String(names::kPaletteCaption);
// Root property: height of the band by which the window is dragged.
constexpr char kCaptionProperty[] = "caption";

// The number after the name's last "_" as the prefix up to it is given; a
// name without digits there counts as 0. -1 for a name of another form.
int SwatchIndex(const QString& name) {
  const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
  if (cut < 0) return -1;
  if (name.left(cut + 1).compare(kSwatchPrefix, Qt::CaseInsensitive) != 0) return -1;
  const QString tail = name.mid(cut + 1);
  qsizetype digits = 0;
  while (digits < tail.size() && digits < 6 && tail[digits] >= QLatin1Char('0') &&
         tail[digits] <= QLatin1Char('9')) {
    ++digits;
  }
  return tail.left(digits).toInt();  // no digits: 0
}

}  // namespace

const std::array<QRgb, CPalletDialog::kPresetCount> CPalletDialog::kPresets{
    0xFFFF0000, 0xFF00F6FF, 0xFF6CFF00, 0xFF7E00FF, 0xFF008AFF, 0xFF2400FF, 0xFFADFE00, 0xFFFE5400,
    0xFFFE8300, 0xFF8300E7, 0xFFB700AC, 0xFFFEB300, 0xFFFEF500, 0xFFFF0000, 0xFFFF00F6, 0xFF21B309,
    0xFF48B1FA, 0xFFFA48A4, 0xFFFDFDFC, 0xFF4900E7, 0xFFFFC480, 0xFF000000, 0xFF1B48A3, 0xFF1B1A77,
    0xFF4877A3, 0xFF76A348, 0xFFACD55B, 0xFF7576D2, 0xFF7675FF, 0xFF4776A4,
};

CPalletDialog::CPalletDialog(QRgb initial) : colour_(initial) {}

QString CPalletDialog::Title() {
  return QStringLiteral("Kelvro调色板");
}

void CPalletDialog::InitWindow() {
  if (!find(kPalette)) qWarning("colour palette dialog: the layout has no \"Pallet\" control");
  ShowColour(colour_);
}

void CPalletDialog::ShowColour(QRgb colour) {
  if (Control preview = find(kPreview)) {
    preview.setBkImage(QString());
    preview.setBkColor(QColor::fromRgba(colour));
    preview.update();
  }
  find(kPalette).setSelectedColor(QColor::fromRgba(colour));
}

void CPalletDialog::Notify(const Notification& n) {
  if (n.is(notify::kColorChanged) && n.from(kPalette)) {
    ShowColour(find(kPalette).selectedColor().rgba());
    return;
  }
  if (!n.is(notify::kClick)) return;
  if (n.from(kClose)) {
    Close(kResultClosed);
  } else if (n.from(kOk)) {
    // Without a palette the dialog cannot have offered a choice.
    if (!find(kPalette)) {
      Close(kResultClosed);
      return;
    }
    const Control preview = find(kPreview);
    colour_ = preview ? preview.bkColor().rgba() : 0;
    Close(kResultOk);
  } else {
    const int index = SwatchIndex(n.senderName);
    // A swatch numbered past the table (a skin with more swatches) shows
    // nothing rather than a colour from outside it.
    if (index >= 0 && static_cast<std::size_t>(index) < kPresetCount) {
      ShowColour(kPresets[static_cast<std::size_t>(index)]);
    }
  }
}

bool CPalletDialog::InCaptionBand(const QPoint& point) const {
  QRect band;
  if (const Control caption = find(kCaption)) {
    band = caption.widget()->geometry();
  } else if (const Control rootControl = root()) {
    band = QRect(0, 0, width(), rootControl.widget()->property(kCaptionProperty).toInt());
  }
  if (!band.contains(point)) return false;
  // Buttons and options under the point keep their clicks.
  const Control under = ui().findAt(point);
  return !qobject_cast<QAbstractButton*>(under.widget());
}

void CPalletDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && InCaptionBand(event->position().toPoint()) &&
      windowHandle()) {
    windowHandle()->startSystemMove();
    return;
  }
  WindowBase::mousePressEvent(event);
}

PalletChoice CPalletDialog::Choose(QWidget* owner, QRgb initial) {
  CPalletDialog dialog(initial);
  if (!dialog.Create(owner, Title(), Qt::Dialog | Qt::FramelessWindowHint)) {
    qWarning("colour palette dialog: %s", qPrintable(dialog.lastError()));
    return {};
  }
  dialog.move(QCursor::pos() + QPoint(kCursorOffsetX, kCursorOffsetY));
  const int result = dialog.ShowModal();
  PalletChoice choice;
  choice.result = result;
  if (result == kResultOk) choice.colour = dialog.colour();
  return choice;
}

}  // namespace r931
