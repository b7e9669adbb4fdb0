#include "app/dialogs/MacroDialog.h"

#include <QMouseEvent>
#include <QWindow>
#include <QtDebug>

#include "app/ControlNames.h"

namespace r931 {
namespace {
// Every dialog layout names its caption band as the palette's does.
const QString kCaption = QLatin1String(names::kPaletteCaption);
}  // namespace

MacroDialog::MacroDialog(const char* title) : title_(QLatin1String(title)) {}

bool MacroDialog::Run(QWidget* owner) {
  confirmed_ = false;
  if (!Create(owner, title_, Qt::Dialog | Qt::FramelessWindowHint)) {
    qWarning("%s: %s", qPrintable(title_), qPrintable(lastError()));
    return false;
  }
  CenterWindow();
  ShowModal();
  return confirmed_;
}

void MacroDialog::Finish(bool confirmed) {
  confirmed_ = confirmed;
  Close(confirmed ? kClosedConfirmed : kClosedCancelled);
}

void MacroDialog::ReportMissing(std::initializer_list<QString> names) const {
  for (const QString& name : names) {
    if (!find(name)) {
      qWarning("%s: the layout has no \"%s\" control", qPrintable(title_), qPrintable(name));
    }
  }
}

// The layouts draw their own caption band; without a frame it is the only
// place to move the dialog by.
void MacroDialog::mousePressEvent(QMouseEvent* event) {
  QWidget* caption = find(kCaption).widget();
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton && caption &&
      caption->rect().contains(caption->mapFrom(this, point)) && windowHandle()) {
    windowHandle()->startSystemMove();
    return;
  }
  WindowBase::mousePressEvent(event);
}

}  // namespace r931
