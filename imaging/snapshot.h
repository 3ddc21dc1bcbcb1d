// Saving the view as a PNG file, named after its size and a count, without ever replacing a file.
#pragma once

#include <string>

// The number of the last snapshot, failed ones and names skipped included; one for the process.
extern int snapshotCounter;

// Writes the view, the lower left viewWidth by viewHeight pixels of the back buffer, as an RGB PNG
// file with its title, author and description into directory (empty: the current one). A name that
// is taken, by a file, link, FIFO or folder, is skipped for the next number; nothing existing is
// opened. Each snapshot takes a new number even when no file results, and a file that cannot be
// finished is removed. A saved snapshot gives one line with its path on standard output, a failed
// one a line with the reason on standard error. The window's GL context must be current and its
// back buffer hold the view.
void saveSnapshot(int viewWidth, int viewHeight, const std::string& directory);
