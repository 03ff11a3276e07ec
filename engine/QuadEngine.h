// The interface of our 2D engine, libqei.so. The program loads the library at run time and calls
// its one export, CreateQuadDevice; everything else is reached through the counted interfaces
// below. Drawing is done in software into a 32-bit ARGB frame, which the renderer presents into
// the native X11 window it was bound to at the end of every frame (or keeps offscreen).
#pragma once

#include <cstdint>

// The identifier of an interface, laid out as COM's.
struct TQuadGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];
};

// What QueryInterface answers for an identifier the object does not implement.
constexpr int32_t QUAD_E_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// The root of every engine interface, with COM's three slots, so that the program and the
// library agree on the layout whichever compiler built either. The library is loaded on its own
// and shares no header with the rest of the arena.
class IQuadInterface {
 public:
  // The engine's objects answer no identifier (QUAD_E_NOINTERFACE, null in *Obj): each is
  // reached through the interface its factory hands out.
  virtual int32_t QueryInterface(const TQuadGUID& IID, void** Obj) = 0;
  // Takes one more reference; answers the new count.
  virtual uint32_t AddRef() = 0;
  // Gives one reference back, destroying the object with the last; answers the new count.
  virtual uint32_t Release() = 0;

 protected:
  ~IQuadInterface() = default;
};

class IQuadRender;
class IQuadTexture;
class IQuadFont;
class IQuadTimer;

// Blend modes of IQuadRender::SetBlendMode.
enum TQuadBlendMode : uint8_t {
  qbmNone = 1,      // copy: the source pixel times the colour replaces the target pixel
  qbmSrcAlpha = 3,  // blend by the source pixel's alpha times the colour's alpha
};

// Alignments of IQuadFont::TextOut.
enum TqfAlign : uint8_t {
  qfaLeft = 1,    // the text starts at x
  qfaRight = 2,   // the text ends at x
  qfaCenter = 3,  // the text is centred on x
};

// The factory of every other engine object. Each Create stores a new counted reference in *Obj,
// which must be empty. Textures and fonts draw into the renderer that their device made last.
class IQuadDevice : public IQuadInterface {
 public:
  virtual void CreateRender(IQuadRender** Obj) = 0;
  virtual void CreateTexture(IQuadTexture** Obj) = 0;
  virtual void CreateFont(IQuadFont** Obj) = 0;
  virtual void CreateTimer(IQuadTimer** Obj) = 0;

 protected:
  ~IQuadDevice() = default;
};

// A frame of Width by Height pixels bound to a window.
class IQuadRender : public IQuadInterface {
 public:
  // Binds the renderer to the X11 window Handle (0: offscreen) with a frame of Width by Height.
  // IsFullscreen and IsCreateLog are accepted and ignored.
  virtual void Initialize(uintptr_t Handle, int32_t Width, int32_t Height, bool IsFullscreen,
                          bool IsCreateLog) = 0;
  virtual void BeginRender() = 0;
  // Finishes the frame: it becomes the last finished frame and is presented into the window.
  virtual void EndRender() = 0;
  // Fills the whole frame with Color (ARGB).
  virtual void Clear(uint32_t Color) = 0;
  virtual void SetBlendMode(TQuadBlendMode BlendMode) = 0;
  // Ours, beyond the outside engine: copies the last finished frame, Width * Height ARGB pixels
  // row by row, into Pixels, which holds Count pixels. Answers false, copying nothing, when there
  // is no finished frame yet or Count is not Width * Height.
  virtual bool CopyLastFrame(uint32_t* Pixels, int32_t Count) = 0;
  // Ours: blocks the calling thread until the file descriptor WakeFd is readable (answers at
  // once for a negative one), and meanwhile presents the last finished frame again each time
  // the window is exposed (uncovered, or drawn over). A view with nothing new to draw rests
  // here instead of drawing the same frame again and again.
  virtual void Rest(int32_t WakeFd) = 0;
  // Ours: how many frames have been put into the window so far, presentations by Refresh
  // included; 0 for a renderer offscreen.
  virtual uint64_t PresentedFrames() = 0;

 protected:
  ~IQuadRender() = default;
};

// A picture cut into frames.
class IQuadTexture : public IQuadInterface {
 public:
  // Loads a PNG, JPEG or BMP file and cuts it into frames of PatternWidth by PatternHeight pixels,
  // row by row, left to right, top to bottom, numbered from 0; 0 and 0 make the whole image one
  // frame. A new load replaces the image; a file that cannot be read leaves the texture empty.
  // RegisterIndex and ColorKey are accepted and ignored.
  virtual void LoadFromFile(uint8_t RegisterIndex, const char* Filename, int32_t PatternWidth,
                            int32_t PatternHeight, int32_t ColorKey) = 0;
  // Draws frame 0 with its top-left corner at (X, Y), each pixel multiplied by Color (ARGB).
  virtual void Draw(double X, double Y, uint32_t Color) = 0;
  // As Draw, for frame Pattern; a frame past the last draws nothing.
  virtual void DrawFrame(double X, double Y, uint16_t Pattern, uint32_t Color) = 0;
  // Why the last load left the texture empty, in a few words; null when it loaded. The text
  // stays valid until the next load.
  virtual const char* LoadError() = 0;

 protected:
  ~IQuadTexture() = default;
};

// A bitmap font: an atlas picture and its metrics file.
class IQuadFont : public IQuadInterface {
 public:
  virtual void LoadFromFile(const char* TextureFilename, const char* MetricsFilename) = 0;
  // Draws the zero-terminated UTF-16 Text anchored at (X, Y) as Align says, the glyphs' top at
  // Y, scaled by Scale and multiplied by Color. Characters the font lacks are skipped.
  virtual void TextOut(float X, float Y, float Scale, const char16_t* Text, uint32_t Color,
                       TqfAlign Align) = 0;
  // Why the last load left the font empty, naming the file at fault; null when it loaded. The
  // text stays valid until the next load.
  virtual const char* LoadError() = 0;
  // Ours, beyond the outside engine: the width in pixels that TextOut gives Text at Scale (the
  // sum of its glyphs' advances times Scale); 0 for an empty font, an empty text or a bad Scale.
  virtual float TextWidth(float Scale, const char16_t* Text) = 0;

 protected:
  ~IQuadFont() = default;
};

// Called on every tick with the seconds since the previous tick; Id is unused.
using TTimerProcedure = void (*)(double* DeltaTime, uint32_t Id);

// A clock on a thread of its own.
class IQuadTimer : public IQuadInterface {
 public:
  virtual void SetCallBack(TTimerProcedure Proc) = 0;
  // The interval between ticks, in milliseconds.
  virtual void SetInterval(uint16_t Interval) = 0;
  // true starts ticking; false starts no new tick and waits for a tick under way to finish.
  virtual void SetState(bool IsEnabled) = 0;

 protected:
  ~IQuadTimer() = default;
};

// The one export of libqei.so: stores a new device in *Device, which must be empty.
extern "C" void CreateQuadDevice(IQuadDevice** Device);
using TCreateQuadDevice = void (*)(IQuadDevice** Device);
