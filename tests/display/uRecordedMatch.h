// A whole match of tactician against rusher, recorded by the real unit manager through the real
// driver and loader, with no pause after placement.
#pragma once

#include "match/uMatchDriver.h"
#include "rules/uUnitManager.h"

TMatchResult PlayRecordedMatch(TUnitManager& Manager);
