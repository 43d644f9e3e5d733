// This program opens its help window at the bottom-left corner of the parent window.
#include "tlapi.h"
const int tl_OpenCorner = TL_CORNER_BOTTOMLEFT;
