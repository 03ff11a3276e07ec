// Presentation of finished frames in a native X11 window, over the engine's own xcb connection,
// so that frames reach the screen whatever the thread that owns the window is doing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/QuadImage.h"

struct xcb_connection_t;

class TPresenter {
 public:
  // Opens a connection to the display of $DISPLAY and checks that Window can take frames of
  // Width by Height pixels as they are held (32 bits a pixel, the server's byte order equal to
  // ours, depth 24, 8-bit red, green and blue). Answers null, and the renderer stays offscreen,
  // when Window is 0, no display opens, the Qt platform is not "xcb", or a check fails.
  static std::unique_ptr<TPresenter> Open(uintptr_t Window, int32_t Width, int32_t Height);
  ~TPresenter();
  TPresenter(const TPresenter&) = delete;
  TPresenter& operator=(const TPresenter&) = delete;

  // Puts the rectangles Rects of the frame (Width * Height ARGB pixels) into the window and waits
  // until the server has taken them. X errors and events are drained first and last; once the
  // window is gone, or the connection broke, presenting stops for good. Answers whether the
  // rectangles were put.
  bool Present(const uint32_t* Pixels, const std::vector<TRect>& Rects);
  // The whole frame.
  bool Present(const uint32_t* Pixels);
  // Presents the frame when the window has been exposed since the last presentation; answers
  // whether it was put.
  bool PresentIfExposed(const uint32_t* Pixels);

  // The connection's descriptor, readable when the server has sent something (an exposure);
  // -1 once presenting has stopped for good.
  int EventDescriptor() const;

  // Whether frames go through MIT-SHM (else through xcb_put_image in strips).
  bool UsesSharedMemory() const { return FShmAttached; }
  // The shared image, Width * Height pixels, mapped for the presenter's whole life (also after
  // the server gave up on it); a frame drawn there is presented without a copy. Null without
  // MIT-SHM.
  uint32_t* SharedPixels() const { return static_cast<uint32_t*>(FShmAddress); }

 private:
  TPresenter(xcb_connection_t* Connection, uint32_t Window, int32_t Width, int32_t Height);
  bool CheckWindow();
  void AttachSharedMemory();
  void DetachSharedMemory();
  void DrainEvents();
  void PutInStrips(const uint32_t* Pixels, const TRect& Rect);

  xcb_connection_t* FConnection;
  uint32_t FWindow;
  int32_t FWidth;
  int32_t FHeight;
  uint32_t FGc = 0;
  size_t FMaxRequestBytes = 0;
  bool FDead = false;
  // The server said that part of the window lost its pixels (an expose event on our own
  // connection, which selects them for the window).
  bool FExposed = false;
  // MIT-SHM: the segment shared with the server, when it has the extension and can attach it.
  uint8_t FShmMajorOpcode = 0;
  uint32_t FShmSegment = 0;
  void* FShmAddress = nullptr;
  bool FShmAttached = false;
  // Rows of a rectangle narrower than the frame, packed for xcb_put_image.
  std::vector<uint32_t> FPacked;
};
