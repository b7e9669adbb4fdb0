#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include "ui/Control.h"

class QWidget;

namespace r931 {

// Finds the controls of one window (or page) by name, compared without
// regard to case, or by point.
class Ui {
 public:
  explicit Ui(QWidget* root) : root_(root) {}

  enum class Missing { Say, Quiet };

  // The first control (root included, in tree order) with that name; a
  // null Control when there is none, said on standard error once per name
  // unless `missing` is Quiet.
  Control find(const QString& name, Missing missing = Missing::Say) const;
  // Every control with that name, in tree order.
  QList<Control> findAll(const QString& name) const;
  // The innermost control at a point of the root's coordinates.
  Control findAt(const QPoint& point) const;
  Control root() const { return Control(root_); }

 private:
  QWidget* root_;
};

}  // namespace r931
