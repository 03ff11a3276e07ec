#include "display/uGraphicManager.h"

TGraphicManager::TGraphicManager(TWarField* WarField) : FWarField(WarField) {}
