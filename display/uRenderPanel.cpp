#include "display/uRenderPanel.h"

// The attributes are set before the panel's native window exists: changing them later leaves the
// window id that the engine holds dead. Without WA_PaintOnScreen Qt paints black over the frames.
TRenderPanel::TRenderPanel(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}
