#pragma once

#include "builders/JolietName.h"

// xorriso's finish of a decoded name (-joliet-long) and of the volume label.
void finishXorrisoJolietName(JolietName& result, bool isFolder);
void finishXorrisoJolietLabel(JolietName& result);
