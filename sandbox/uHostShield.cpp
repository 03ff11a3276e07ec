/*
 * Turns off the calling process's dumpable flag through a single prctl.
 */
#include "sandbox/uHostShield.h"

#include <sys/prctl.h>

void ShieldHost() {
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
