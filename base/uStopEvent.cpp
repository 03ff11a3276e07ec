/*
 * An eventfd whose counter Fire raises; no method here reads it back, so it stays readable once
 * fired.
 */
#include "base/uStopEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

TStopEvent::TStopEvent() : FDescriptor(eventfd(0, EFD_CLOEXEC)) {}

TStopEvent::~TStopEvent() {
  if (FDescriptor >= 0) close(FDescriptor);
}

void TStopEvent::Fire() {
  const uint64_t Once = 1;
  [[maybe_unused]] const ssize_t Written = write(FDescriptor, &Once, sizeof Once);
}
