// What the decode of a photograph came to, and the flag by which the run asks a decode under way
// to be left.
#pragma once

#include <atomic>

enum class PhotoOutcome {
    Made,       // the square is there
    Refused,    // the file is no picture the program can show; the reason says why
    Abandoned,  // the stop was asked before the decode was done; nothing is wrong with the file
};

// Set by the thread that ends the run; the decoders look at it between rows and between the
// scans of a progressive JPEG, and leave the decode with everything freed.
using DecodeStop = std::atomic<bool>;
