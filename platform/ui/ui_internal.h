// Between the dialog layer's frame loop and its widgets.
#pragma once

// A frame of the dialog layer has begun / has been drawn: the widgets' rectangles of the frame
// being built become the last frame's.
void UiWidgetsFrameBegun();
void UiWidgetsFrameEnded();
