#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace r931 {

// Turns user actions on the controls of a window into notifications for
// that window: clicks, selection and value changes, list item events,
// mouse enter and leave, focus. Changes made by code raise nothing, as
// Control's setters block the controls' signals while they change them.
class EventWiring : public QObject {
  Q_OBJECT
 public:
  // Wires `root` and every control below it (each control once).
  static void wire(QWidget* root);
  // Raises a notification of `type` from `sender` to the window holding it.
  static void raise(QWidget* sender, const QString& type);
  // The same under another name: a painted row's, raised by its list.
  static void raise(QWidget* sender, const QString& type, const QString& senderName);

  // Property that turns a control's mouse and keyboard input off.
  static constexpr char kInputOffProperty[] = "r931InputOff";
  // Property that turns a list's context-menu notification on.
  static constexpr char kMenuProperty[] = "menu";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static EventWiring& filter();
  static void wireWidget(QWidget* widget);
};

}  // namespace r931
