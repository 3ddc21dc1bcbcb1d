// Saving the view as a PNG file in the current directory, named after its size and a count.
#pragma once

struct Scene;

extern int snapshotCounter;  // snapshots taken so far in this process, failed ones included

// Writes the view of the scene as an RGB PNG file with its title, author and description. Takes
// the next number even when no file results; a file that cannot be finished is removed. The
// window's GL context must be current and its back buffer hold the view.
void saveSnapshot(const Scene& scene);
