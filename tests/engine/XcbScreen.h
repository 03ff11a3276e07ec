// The display tests' own view of the X server: a connection of their own, to make plain windows
// and to grab what the screen shows.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace engine_test {

class TXcbScreen {
 public:
  // Connects to $DISPLAY, trying again for up to 5 seconds while the server starts over;
  // Connected() says whether that worked.
  TXcbScreen();
  ~TXcbScreen();
  TXcbScreen(const TXcbScreen&) = delete;
  TXcbScreen& operator=(const TXcbScreen&) = delete;

  bool Connected() const { return FConnection != nullptr; }
  xcb_connection_t* Connection() const { return FConnection; }
  uint8_t RootDepth() const;

  // A mapped top-level window of Width by Height at (X, Y), once the server shows it.
  xcb_window_t MakeWindow(int16_t X, int16_t Y, uint16_t Width, uint16_t Height);
  void DestroyWindow(xcb_window_t Window);

  // What the screen shows over Window's area from its corner: Width * Height pixels 0x00RRGGBB,
  // grabbed from the root window (so the pixels are those on the screen, whoever drew them).
  // Another program's window over ours spoils the grab: on-screen tests hold the ctest resource
  // lock "x11_screen" so that they never run at the same time.
  std::vector<uint32_t> GrabWindowArea(xcb_window_t Window, uint16_t Width, uint16_t Height);

 private:
  xcb_connection_t* FConnection = nullptr;
  xcb_screen_t* FScreen = nullptr;
};

}  // namespace engine_test
