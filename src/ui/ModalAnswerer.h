#pragma once

namespace r931 {

class WindowBase;

// A process-wide seam for tests: when installed, it is told about every
// window entering its modal loop (once the window is shown) and may answer
// it, typically by clicking one of its controls.
class ModalAnswerer {
 public:
  virtual ~ModalAnswerer() = default;
  virtual void modalShown(WindowBase& window) = 0;

  // Installs `answerer` (nullptr removes it); returns the previous one.
  static ModalAnswerer* install(ModalAnswerer* answerer);
  static ModalAnswerer* current();
};

}  // namespace r931
