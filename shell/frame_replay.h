// Drawing the last frame again exactly as it was shown. After a buffer swap the back buffer is
// undefined, so a snapshot redraws the view at the scene time of the frame on the screen.
#pragma once

struct GLWindow;

// Makes the scene clock remember each counter reading it takes.
void recordClockReadings();
// Draws the record's scene into the back buffer at the moment of the last clock reading,
// without showing it. The clock reads live time again afterwards.
void redrawLastFrame(GLWindow& record);
