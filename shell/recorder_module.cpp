#include "shell/recorder_module.h"

#include "recording/frame_sink_module.h"
#include "shell/program_module.h"

namespace {

// The module stays loaded for the rest of the run: every sink's code is in it.
FrameSinkEntry loadEntry(std::string& error) {
    static FrameSinkEntry entry = nullptr;
    if (entry != nullptr) {
        return entry;
    }
    std::string reasons;
    entry = reinterpret_cast<FrameSinkEntry>(
        programModuleEntry("glimmerdale-recorder.so", frameSinkEntryName, reasons));
    if (entry == nullptr) {
        error = "cannot load the recorder: " + reasons;
    }
    return entry;
}

}  // namespace

std::unique_ptr<FrameSink> openRecorderSink(const std::string& path, const RecordingFormat& format,
                                            const RecordingShape& shape, std::string& error) {
    const FrameSinkEntry entry = loadEntry(error);
    if (entry == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<FrameSink>(entry(path, format, shape, error));
}
