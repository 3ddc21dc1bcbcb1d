// The recorder's frame sinks, from the module that holds them and FFmpeg's libraries
// (recording/frame_sink_module.h), opened the first time a recording asks: a run that does not
// record never loads them. The module is looked for beside the program, where the build puts it,
// and then in the library folder the program is installed with.
#pragma once

#include <memory>
#include <string>

#include "recording/frame_sink.h"

// openFrameSink through the module; null with the reason when the module or its entry cannot be
// found, or the sink cannot be opened.
std::unique_ptr<FrameSink> openRecorderSink(const std::string& path, const RecordingFormat& format,
                                            const RecordingShape& shape, std::string& error);
