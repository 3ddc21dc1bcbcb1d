// Saving the view as a PNG file, named after its size and a count, without ever replacing a file,
// and never seen under its name before it is whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The number of the last snapshot, failed ones and names skipped included; one for the process.
extern int snapshotCounter;

// The view as read back, waiting to be written: rows of RGB bytes, the bottom row first.
struct SnapshotPixels {
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes; its memory is kept for the next
    int width;                      // pixels
    int height;                     // pixels
};

// Reads the view, the lower left viewWidth by viewHeight pixels of the back buffer, into pixels,
// and takes the snapshot's number: each snapshot takes a new one even when no file results. The
// GL context must be current and its back buffer hold the view. False with the reason told on
// standard error when there is nothing to write.
bool readSnapshot(int viewWidth, int viewHeight, SnapshotPixels& pixels);

// Writes the pixels as an RGB PNG file with its title, author and description into directory
// (empty: the current one), under the first free number from the snapshot's own on: a name that
// is taken, by a file, link, FIFO or folder, is skipped for the next number, and nothing existing
// is opened or replaced. The file is written unnamed in that folder and given its name only once
// it is whole and on the disk, so a file that cannot be finished leaves nothing behind. A saved
// snapshot gives one line with its path on standard output, a failed one a line with the reason
// on standard error. Needs no GL context: any thread may write.
void writeSnapshot(const SnapshotPixels& pixels, const std::string& directory);

// Both on the calling thread.
void saveSnapshot(int viewWidth, int viewHeight, const std::string& directory);
