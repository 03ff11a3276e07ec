// The render host: opens the engine on the battle view's window and runs the frame clock, which
// every 16 ms clears the frame and lets the replayer draw the field, the units and the effects.
#pragma once

#include <cstdint>
#include <string>

#include "engine/QuadEngine.h"
#include "model/uRefCounted.h"

class TGraphicManager;

// Empty until TGameGraphics::Initialize, and empty for good when the engine cannot be loaded.
extern TRef<IQuadDevice> EngineDevice;
extern TRef<IQuadRender> EngineRenderer;
extern TRef<IQuadTimer> FrameTimer;

class TGameGraphics {
 public:
  // Opens the engine, binds a renderer to CanvasHandle (0: offscreen) at Width by Heigth, loads
  // the pictures and the font, and makes the frame timer, left stopped. Without the engine the
  // program runs on with no view.
  static void Initialize(uintptr_t CanvasHandle, int32_t Width, int32_t Heigth,
                         TGraphicManager* AGraphicManager);
  // Starts the frame clock.
  static void StartTimer();
  // Stops the clock, waits for a last tick to finish, then releases the timer, the pictures and
  // the font, the renderer and the device, in this order.
  static void Finalize();
  // One tick: begin, clear, let the replayer draw and advance by *DeltaTime seconds, end. A tick
  // that finds the replay at rest with its picture already shown neither draws nor presents: it
  // stops the clock until a record arrives (see uViewRest.h).
  static void FrameCallback(double* DeltaTime, uint32_t Id);

  // What the frame clock has done since Initialize: ticks, frames drawn, and the tick that drew
  // the last frame (ticks count from 1).
  static uint64_t Ticks();
  static uint64_t DrawnFrames();
  static uint64_t LastDrawingTick();

  // The engine library; beside the executable unless set otherwise before Initialize.
  static void SetEngineLibraryPath(const std::string& Path);
};
