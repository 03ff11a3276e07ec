// The battle view: a native child window that Qt never paints. The engine presents its frames
// straight into it from the frame clock's thread, so the view animates while the window thread
// is busy with a match.
#pragma once

#include <QWidget>

class TRenderPanel : public QWidget {
 public:
  explicit TRenderPanel(QWidget* Parent);
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {}
};
