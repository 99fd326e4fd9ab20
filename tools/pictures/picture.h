// The canvas under the name the tool's commands and the accuracy
// evaluation include it by until they include canvas.h.
#ifndef VORNELFOCUS_TOOL_PICTURES_PICTURE_H
#define VORNELFOCUS_TOOL_PICTURES_PICTURE_H

#include "canvas.h"

#endif
