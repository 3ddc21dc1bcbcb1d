// The recorder: a surface of the one run that draws offscreen, with no display, into memory of
// the recording's size, and hands each frame to the encoder (recording/). Frame i is drawn at scene
// time i / fps whatever the wall clock says, at the full size asked, and each frame waits for the
// photograph the scene will ask for, so that a recording is the same however fast the machine is.
#pragma once

#include <memory>

class Surface;
struct RunOptions;

// The surface for options.recordPath.
std::unique_ptr<Surface> makeRecorderSurface(const RunOptions& options);
