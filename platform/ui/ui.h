#pragma once
// platform/ui: the user-interface toolkit. Screen canvases with a scaler, rect layout,
// images and panels with sprites, fills and colour, text labels (Latin and CJK), buttons,
// control groups, drop-down lists and pointer hit testing. Game code includes this header.
//
// Set-up: registerUiComponents() once per process; installUi(engine) after the renderer
// and the input system are installed (the toolkit reads the pointer after Input updates).

#include "platform/ui/controls.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
