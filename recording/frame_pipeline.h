// The frames between the drawing thread and the sink: the drawing thread reads frame i back into
// one buffer while a worker thread converts and encodes frame i-1 from the other, so that drawing,
// read-back and encoding go on in step and the slowest of them sets the pace.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameSink;

class FramePipeline {
  public:
    // frameBytes: one frame as the sink takes it. The worker starts at once.
    FramePipeline(FrameSink& sink, std::size_t frameBytes);
    // Stops the worker; frames not yet written are dropped.
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The buffer the next frame is read into: waits while the worker still writes from it. Null
    // once a write has failed: nothing more is taken.
    std::uint8_t* nextBuffer();
    // The buffer nextBuffer gave is filled: the worker writes it next.
    void submit();
    // Waits for every submitted frame to be written. False with the first failure's reason.
    bool drain(std::string& error);
    // Frames the sink has written.
    long framesWritten();

  private:
    static constexpr int bufferCount = 2;

    void work();

    FrameSink& sink;
    std::vector<std::uint8_t> buffers[bufferCount];
    bool filled[bufferCount] = {};  // submitted and not yet written
    int fillNext = 0;               // the buffer the drawing thread takes next
    int writeNext = 0;              // the buffer the worker writes next
    long written = 0;               // frames written
    bool failed = false;            // a write failed; failure says why
    std::string failure;
    bool stopping = false;
    std::mutex lock;                  // guards everything above but the buffers' bytes
    std::condition_variable changed;  // a buffer was filled or written, or the worker is to stop
    std::thread worker;
};
