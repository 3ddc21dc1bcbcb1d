/*
 * Builds the text of a recording's progress and summary lines from plain counts and times; both
 * functions return the string and print nothing.
 */
#include "recording/progress_line.h"

#include <cstdio>

namespace {

std::string minutesAndSeconds(double seconds) {
    // Rounds to the nearest second, so 59.6 becomes 60 and reads 1:00; zero and negative times
    // read 0:00.
    const long whole = seconds > 0.0 ? long(seconds + 0.5) : 0;
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string progressLine(const RecordingProgress& progress) {
    // A total of 0 counts as 1 here to keep the division below defined; the line still prints the
    // total as given.
    const long total = progress.framesTotal > 0 ? progress.framesTotal : 1;
    // Multiplying first keeps the integer division useful, and it rounds down: 2999 of 3000 frames
    // is still 99%.
    const long percent = progress.framesDone * 100 / total;
    const double rate =
        progress.wallSeconds > 0.0 ? double(progress.framesDone) / progress.wallSeconds : 0.0;
    // With 1740 frames to go at 95.3 a second this is 18.3 s, shown as 0:18; without a rate there
    // is no estimate.
    const std::string left = rate > 0.0
                                 ? minutesAndSeconds(double(total - progress.framesDone) / rate)
                                 : std::string("-:--");
    char text[160];
    std::snprintf(text, sizeof text, "%3ld%%  %ld/%ld frames  %.1f frames/s  %s left", percent,
                  progress.framesDone, progress.framesTotal, rate, left.c_str());
    return text;
}

std::string summaryLine(long frames, int width, int height, int framesPerSecond, double wallSeconds,
                        const std::string& path) {
    const double videoSeconds = double(frames) / double(framesPerSecond);
    const double factor = wallSeconds > 0.0 ? videoSeconds / wallSeconds : 0.0;
    char text[160];
    std::snprintf(text, sizeof text,
                  "recorded %ld frames, %dx%d, %.1f s of video in %.1f s (%.2fx real time): ",
                  frames, width, height, videoSeconds, wallSeconds, factor);
    // The path is joined outside the fixed buffer, so a long one is not cut.
    return text + path;
}
