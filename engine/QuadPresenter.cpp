#include "engine/QuadPresenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Error codes of the core protocol that mean the window (or our graphics context) is unusable.
constexpr uint8_t BadWindow = 3;
constexpr uint8_t BadMatch = 8;
constexpr uint8_t BadDrawable = 9;
constexpr uint8_t BadGC = 13;

// Requests are kept well under the server's limit, so that one frame never blocks the connection
// for long and the strip arithmetic is exercised even where big requests are allowed.
constexpr size_t StripBytesLimit = 256 * 1024;
constexpr size_t PutImageHeaderBytes = 24;

bool PresentationAllowed() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (Platform && *Platform && std::strncmp(Platform, "xcb", 3) != 0) return false;
  const char* Display = std::getenv("DISPLAY");
  return Display && *Display;
}

// The visual type of Visual among the screens of the server, or null.
const xcb_visualtype_t* FindVisual(const xcb_setup_t* Setup, xcb_visualid_t Visual) {
  for (auto Screen = xcb_setup_roots_iterator(Setup); Screen.rem; xcb_screen_next(&Screen))
    for (auto Depth = xcb_screen_allowed_depths_iterator(Screen.data); Depth.rem;
         xcb_depth_next(&Depth))
      for (auto Type = xcb_depth_visuals_iterator(Depth.data); Type.rem; xcb_visualtype_next(&Type))
        if (Type.data->visual_id == Visual) return Type.data;
  return nullptr;
}

}  // namespace

std::unique_ptr<TPresenter> TPresenter::Open(uintptr_t Window, int32_t Width, int32_t Height) {
  if (Window == 0 || Window > UINT32_MAX) return nullptr;
  if (Width <= 0 || Height <= 0 || Width > 32767 || Height > 32767) return nullptr;
  if (!PresentationAllowed()) return nullptr;
  xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
  if (!Connection) return nullptr;
  if (xcb_connection_has_error(Connection)) {
    xcb_disconnect(Connection);
    return nullptr;
  }
  std::unique_ptr<TPresenter> Presenter(
      new TPresenter(Connection, static_cast<uint32_t>(Window), Width, Height));
  if (!Presenter->CheckWindow()) return nullptr;
  if (!std::getenv("QEI_NO_SHM")) Presenter->AttachSharedMemory();
  return Presenter;
}

TPresenter::TPresenter(xcb_connection_t* Connection, uint32_t Window, int32_t Width, int32_t Height)
    : FConnection(Connection), FWindow(Window), FWidth(Width), FHeight(Height) {}

TPresenter::~TPresenter() {
  DetachSharedMemory();
  // The renderer may draw into the mapping until the presenter goes, so it goes last.
  if (FShmAddress) shmdt(FShmAddress);
  if (FGc) xcb_free_gc(FConnection, FGc);
  xcb_flush(FConnection);
  xcb_disconnect(FConnection);
}

bool TPresenter::CheckWindow() {
  const xcb_setup_t* Setup = xcb_get_setup(FConnection);
  const uint8_t OurOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                      : XCB_IMAGE_ORDER_MSB_FIRST;
  if (Setup->image_byte_order != OurOrder) return false;
  bool Depth24Has32Bits = false;
  for (auto Format = xcb_setup_pixmap_formats_iterator(Setup); Format.rem; xcb_format_next(&Format))
    if (Format.data->depth == 24) Depth24Has32Bits = Format.data->bits_per_pixel == 32;
  if (!Depth24Has32Bits) return false;

  // The window must exist, have depth 24 and a visual whose channels sit where ours do.
  xcb_get_geometry_reply_t* Geometry =
      xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FWindow), nullptr);
  if (!Geometry) return false;
  const uint8_t Depth = Geometry->depth;
  std::free(Geometry);
  if (Depth != 24) return false;
  xcb_get_window_attributes_reply_t* Attributes = xcb_get_window_attributes_reply(
      FConnection, xcb_get_window_attributes(FConnection, FWindow), nullptr);
  if (!Attributes) return false;
  const xcb_visualid_t Visual = Attributes->visual;
  std::free(Attributes);
  const xcb_visualtype_t* Type = FindVisual(Setup, Visual);
  if (!Type || Type->red_mask != 0xFF0000 || Type->green_mask != 0xFF00 || Type->blue_mask != 0xFF)
    return false;

  FGc = xcb_generate_id(FConnection);
  const uint32_t NoExposures = 0;
  xcb_generic_error_t* Error = xcb_request_check(
      FConnection,
      xcb_create_gc_checked(FConnection, FGc, FWindow, XCB_GC_GRAPHICS_EXPOSURES, &NoExposures));
  if (Error) {
    std::free(Error);
    FGc = 0;
    return false;
  }
  // Each client selects its own events on a window: ours hear of exposures without taking
  // anything from the toolkit that owns the window.
  const uint32_t Events = XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(FConnection, FWindow, XCB_CW_EVENT_MASK, &Events);
  const size_t MaxRequest = size_t{xcb_get_maximum_request_length(FConnection)} * 4;
  FMaxRequestBytes = std::min(MaxRequest, StripBytesLimit);
  // Even one row must fit in a request.
  return FMaxRequestBytes > PutImageHeaderBytes + static_cast<size_t>(FWidth) * 4;
}

void TPresenter::AttachSharedMemory() {
  const xcb_query_extension_reply_t* Extension = xcb_get_extension_data(FConnection, &xcb_shm_id);
  if (!Extension || !Extension->present) return;
  xcb_shm_query_version_reply_t* Version =
      xcb_shm_query_version_reply(FConnection, xcb_shm_query_version(FConnection), nullptr);
  if (!Version) return;
  std::free(Version);

  const size_t Bytes = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) * 4;
  const int Id = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
  if (Id < 0) return;
  void* Address = shmat(Id, nullptr, 0);
  if (Address == reinterpret_cast<void*>(-1)) {
    shmctl(Id, IPC_RMID, nullptr);
    return;
  }
  const uint32_t Segment = xcb_generate_id(FConnection);
  xcb_generic_error_t* Error =
      xcb_request_check(FConnection, xcb_shm_attach_checked(FConnection, Segment, Id, 0));
  // Once both sides are attached the segment can be marked for removal: it lives until the last
  // detach, and nothing is left behind if the process dies.
  shmctl(Id, IPC_RMID, nullptr);
  if (Error) {
    std::free(Error);
    shmdt(Address);
    return;
  }
  FShmMajorOpcode = Extension->major_opcode;
  FShmSegment = Segment;
  FShmAddress = Address;
  FShmAttached = true;
}

void TPresenter::DetachSharedMemory() {
  if (FShmAttached) {
    xcb_shm_detach(FConnection, FShmSegment);
    // The detach must be done by the server before the segment may go.
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    FShmAttached = false;
    FShmSegment = 0;
  }
}

void TPresenter::DrainEvents() {
  while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
    if ((Event->response_type & 0x7F) == XCB_EXPOSE) FExposed = true;
    if (Event->response_type == 0) {
      const auto* Error = reinterpret_cast<const xcb_generic_error_t*>(Event);
      if (FShmAttached && Error->major_code == FShmMajorOpcode) {
        // The server could not use the segment after all: present through plain requests.
        std::free(Event);
        DetachSharedMemory();
        continue;
      }
      if (Error->error_code == BadWindow || Error->error_code == BadDrawable ||
          Error->error_code == BadMatch || Error->error_code == BadGC)
        FDead = true;
    }
    std::free(Event);
  }
  if (xcb_connection_has_error(FConnection)) FDead = true;
}

void TPresenter::PutInStrips(const uint32_t* Pixels, const TRect& Rect) {
  const size_t RowBytes = static_cast<size_t>(Rect.Width) * 4;
  const int32_t StripRows =
      static_cast<int32_t>((FMaxRequestBytes - PutImageHeaderBytes) / RowBytes);
  const bool WholeRows = Rect.X == 0 && Rect.Width == FWidth;
  for (int32_t Top = Rect.Y; Top < Rect.Y + Rect.Height; Top += StripRows) {
    const int32_t Rows = std::min(StripRows, Rect.Y + Rect.Height - Top);
    const uint32_t* Strip = Pixels + static_cast<size_t>(Top) * FWidth;
    if (!WholeRows) {
      // A narrower rectangle's rows lie apart in the frame: they go packed.
      FPacked.resize(static_cast<size_t>(Rows) * static_cast<size_t>(Rect.Width));
      for (int32_t Row = 0; Row < Rows; ++Row)
        std::memcpy(FPacked.data() + static_cast<size_t>(Row) * Rect.Width,
                    Pixels + static_cast<size_t>(Top + Row) * FWidth + Rect.X, RowBytes);
      Strip = FPacked.data();
    }
    xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FWindow, FGc,
                  static_cast<uint16_t>(Rect.Width), static_cast<uint16_t>(Rows),
                  static_cast<int16_t>(Rect.X), static_cast<int16_t>(Top), 0, 24,
                  static_cast<uint32_t>(Rows * RowBytes), reinterpret_cast<const uint8_t*>(Strip));
  }
}

bool TPresenter::Present(const uint32_t* Pixels) {
  return Present(Pixels, {TRect{0, 0, FWidth, FHeight}});
}

bool TPresenter::Present(const uint32_t* Pixels, const std::vector<TRect>& Rects) {
  if (FDead || !Pixels) return false;
  DrainEvents();
  if (FDead) return false;
  // This frame covers whatever an exposure before it took away.
  FExposed = false;
  const bool Shared = FShmAttached;
  for (const TRect& Rect : Rects) {
    if (!Shared) {
      PutInStrips(Pixels, Rect);
      continue;
    }
    auto* Image = static_cast<uint32_t*>(FShmAddress);
    if (Pixels != Image)
      for (int32_t Row = Rect.Y; Row < Rect.Y + Rect.Height; ++Row) {
        const size_t Offset = static_cast<size_t>(Row) * FWidth + Rect.X;
        std::memcpy(Image + Offset, Pixels + Offset, static_cast<size_t>(Rect.Width) * 4);
      }
    xcb_shm_put_image(FConnection, FWindow, FGc, static_cast<uint16_t>(FWidth),
                      static_cast<uint16_t>(FHeight), static_cast<uint16_t>(Rect.X),
                      static_cast<uint16_t>(Rect.Y), static_cast<uint16_t>(Rect.Width),
                      static_cast<uint16_t>(Rect.Height), static_cast<int16_t>(Rect.X),
                      static_cast<int16_t>(Rect.Y), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, FShmSegment,
                      0);
  }
  // A round trip: the server has taken the frame (and the segment is free to be written again)
  // when the answer comes, and any error of this frame is in the queue.
  xcb_get_input_focus_reply_t* Reply =
      xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
  if (!Reply) FDead = true;
  std::free(Reply);
  DrainEvents();
  return !FDead;
}

int TPresenter::EventDescriptor() const {
  return FDead ? -1 : xcb_get_file_descriptor(FConnection);
}

bool TPresenter::PresentIfExposed(const uint32_t* Pixels) {
  if (FDead) return false;
  DrainEvents();
  return FExposed && Present(Pixels);
}
