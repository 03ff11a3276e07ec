/*
 * Puts real windows on an X server and reads back what the screen shows. The constructor makes the
 * connection and picks the screen that the other methods share. A window comes back once it is
 * exposed or the wait runs out, so a test can draw into it, grab its area and then destroy it.
 */
#include "tests/engine/XcbScreen.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace engine_test {

TXcbScreen::TXcbScreen() {
  // An X server without -noreset starts over when its last client leaves, and refuses
  // connections meanwhile: a test that comes right after another tries again for a while.
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    int ScreenNumber = 0;
    xcb_connection_t* Connection = xcb_connect(nullptr, &ScreenNumber);
    if (!xcb_connection_has_error(Connection)) {
      auto Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection));
      // The roots are a list that can only be walked, so this steps to the screen number that the
      // display name chose.
      for (int I = 0; I < ScreenNumber && Screen.rem; ++I)
        xcb_screen_next(&Screen);
      FConnection = Connection;
      FScreen = Screen.data;
      return;
    }
    // A failed connection is still an object that has to be released before the next try.
    xcb_disconnect(Connection);
    if (std::chrono::steady_clock::now() > End) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TXcbScreen::~TXcbScreen() {
  if (FConnection) xcb_disconnect(FConnection);
}

uint8_t TXcbScreen::RootDepth() const {
  return FScreen ? FScreen->root_depth : 0;
}

xcb_window_t TXcbScreen::MakeWindow(int16_t X, int16_t Y, uint16_t Width, uint16_t Height) {
  const xcb_window_t Window = xcb_generate_id(FConnection);
  const uint32_t Mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
  // The values must follow the order of the mask's bits, lowest first. Override-redirect keeps a
  // window manager from moving or framing the window.
  const uint32_t Values[] = {FScreen->black_pixel, 1, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Window, FScreen->root, X, Y, Width, Height,
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual, Mask, Values);
  xcb_map_window(FConnection, Window);
  // Polling does not send waiting requests, so without the flush the window might never be mapped.
  xcb_flush(FConnection);
  // The first exposure says the window is on the screen.
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < End) {
    xcb_generic_event_t* Event = xcb_poll_for_event(FConnection);
    if (!Event) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // The top bit marks events sent by another client and is masked off before comparing.
    const bool Exposed = (Event->response_type & 0x7F) == XCB_EXPOSE;
    std::free(Event);
    if (Exposed) break;
  }
  return Window;
}

void TXcbScreen::DestroyWindow(xcb_window_t Window) {
  xcb_destroy_window(FConnection, Window);
  // The reply to this unrelated request arrives only after the server has handled the destruction
  // before it.
  std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}

std::vector<uint32_t> TXcbScreen::GrabWindowArea(xcb_window_t Window, uint16_t Width,
                                                 uint16_t Height) {
  std::vector<uint32_t> Pixels;
  xcb_translate_coordinates_reply_t* Place = xcb_translate_coordinates_reply(
      FConnection, xcb_translate_coordinates(FConnection, Window, FScreen->root, 0, 0), nullptr);
  if (!Place) return Pixels;
  const int16_t X = Place->dst_x;
  const int16_t Y = Place->dst_y;
  std::free(Place);
  xcb_get_image_reply_t* Image =
      xcb_get_image_reply(FConnection,
                          xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FScreen->root, X, Y,
                                        Width, Height, ~0u),
                          nullptr);
  if (!Image) return Pixels;
  const size_t Count = size_t{Width} * Height;
  // The copy needs four bytes per pixel; with less data the result stays empty.
  if (xcb_get_image_data_length(Image) >= static_cast<int>(Count * 4)) {
    Pixels.resize(Count);
    std::memcpy(Pixels.data(), xcb_get_image_data(Image), Count * 4);
    // The top byte carries no colour, so it is cleared to make pixels comparable.
    for (uint32_t& Pixel : Pixels)
      Pixel &= 0x00FFFFFF;
  }
  std::free(Image);
  return Pixels;
}

}  // namespace engine_test
