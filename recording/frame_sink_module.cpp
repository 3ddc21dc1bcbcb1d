#include "recording/frame_sink_module.h"

extern "C" __attribute__((visibility("default"))) FrameSink* glimmerdaleOpenFrameSink(
    const std::string& path, const RecordingFormat& format, const RecordingShape& shape,
    std::string& error) {
    return openFrameSink(path, format, shape, error).release();
}

// The entry has the type the program calls it through.
[[maybe_unused]] static const FrameSinkEntry entryOfItsType = &glimmerdaleOpenFrameSink;
