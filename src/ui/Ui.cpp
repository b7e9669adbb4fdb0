#include "ui/Ui.h"

#include <QSet>
#include <QWidget>

#include <cstdio>
#include <mutex>

namespace r931 {
namespace {

// Depth-first, parents before children, siblings in creation order: the
// order in which the layout lists them.
template <typename Visit>
bool walk(QWidget* widget, const Visit& visit) {
  if (visit(widget)) return true;
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && walk(w, visit)) {
      return true;
    }
  }
  return false;
}

bool sameName(const QWidget* widget, const QString& name) {
  return widget->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// A name the layout lacks is a fault of the skin or of the code; the null
// control it gives does nothing, so it is said once per name, not hidden.
void SayMissing(const QString& name) {
  static std::mutex mutex;
  static QSet<QString> said;
  {
    std::lock_guard lock(mutex);
    if (!said.contains(name.toLower())) {
      said.insert(name.toLower());
    } else {
      return;
    }
  }
  std::fprintf(stderr, "skin: no control named \"%s\"\n", qUtf8Printable(name));
  std::fflush(stderr);
}

}  // namespace

Control Ui::find(const QString& name, Missing missing) const {
  if (!root_ || name.isEmpty()) return {};
  QWidget* found = nullptr;
  walk(root_, [&](QWidget* w) {
    if (!sameName(w, name)) return false;
    found = w;
    return true;
  });
  if (!found && missing == Missing::Say) SayMissing(name);
  return Control(found);
}

QList<Control> Ui::findAll(const QString& name) const {
  QList<Control> found;
  if (!root_ || name.isEmpty()) return found;
  walk(root_, [&](QWidget* w) {
    if (sameName(w, name)) found << Control(w);
    return false;
  });
  return found;
}

Control Ui::findAt(const QPoint& point) const {
  if (!root_ || !root_->rect().contains(point)) return {};
  QWidget* child = root_->childAt(point);
  return Control(child ? child : root_);
}

}  // namespace r931
