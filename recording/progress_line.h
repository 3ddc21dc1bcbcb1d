// What a recording tells while it runs and when it ends: on a terminal one line rewritten in
// place, and one summary line at the end.
#pragma once

#include <string>

struct RecordingProgress {
    long framesDone;
    long framesTotal;
    double wallSeconds;  // since the first frame was drawn
};

// " 42%  1260/3000 frames  95.3 frames/s  0:18 left", as many columns however far it has come.
std::string progressLine(const RecordingProgress& progress);

// "recorded 1800 frames, 1920x1080, 60.0 s of video in 21.4 s (2.80x real time): out.mp4".
std::string summaryLine(long frames, int width, int height, int framesPerSecond, double wallSeconds,
                        const std::string& path);
