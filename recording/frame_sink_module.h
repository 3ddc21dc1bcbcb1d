// The one entry of the recorder's module, which holds the frame sinks and the FFmpeg libraries
// they need: the program opens the module for a recording alone (shell/recorder_module.h).
#pragma once

#include <string>

#include "recording/frame_sink.h"

// The name the entry is exported under.
constexpr const char* frameSinkEntryName = "glimmerdaleOpenFrameSink";

// openFrameSink through a plain pointer, the caller owning the sink: null with the reason in
// error.
using FrameSinkEntry = FrameSink* (*)(const std::string& path, const RecordingFormat& format,
                                      const RecordingShape& shape, std::string& error);
