// The key commands that act on the scene: the digit keys pick a symmetry, P saves a snapshot,
// Space pauses.
#pragma once

struct GLWindow;

// index 0 to 6 picks ten to twenty-two wedges; the change glides from the angle on the screen.
void selectSymmetryCommand(GLWindow& record, int index);
// Writes the view as it is on the screen into the next snapshot file, off the frame where the run
// has a snapshot writer; repeated: the key is held, and its repeat is let go while a snapshot is
// still being written.
void snapshotCommand(GLWindow& record, bool repeated);
// Stops the scene's time where it is, or lets it go on from there when it is stopped: the
// symmetries' schedule and the tiles go on where they were. The run draws no frame while paused
// unless the view changes.
void pauseCommand(GLWindow& record);
// Adds the photographs and folders dropped on the window, searched as PATHs are and shuffled,
// to come next as the tiles restart; a run of the built-in pictures takes them in too.
void addDroppedPhotographsCommand(GLWindow& record);
// Brings the next photograph (or built-in picture) now, into the tile that would take it next,
// nearly whole; the tiles' schedule moves on with it, and the scene's time does not.
void nextPictureCommand(GLWindow& record);
// Shows, for a few seconds over the picture, the names of the photographs on the screen and the
// keys; a snapshot taken meanwhile holds the picture alone.
void showInformationCommand(GLWindow& record);
