// The sinks through FFmpeg's libraries: a video file (H.264 in MP4 or Matroska, AV1 in WebM), and
// PNG frames, one file each; recording/frame_converter turns GL's rows into the encoder's pixels.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "recording/frame_converter.h"
#include "recording/frame_sink.h"
#include "recording/temporary_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

std::string libraryReason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The encoder's options: fast presets that keep a good picture at the quality asked.
void chooseEncoderOptions(const RecordingFormat& format, int quality, AVCodecContext* codec,
                          AVDictionary** options) {
    char crf[16];
    std::snprintf(crf, sizeof crf, "%d", quality);
    if (std::strcmp(format.encoder, "libx264") == 0) {
        av_dict_set(options, "preset", "superfast", 0);
        av_dict_set(options, "crf", crf, 0);
    } else if (std::strcmp(format.encoder, "png") == 0) {
        // Frames for an editor are large and many: zlib's fastest level, each frame on a thread
        // of its own.
        codec->compression_level = 1;
        codec->thread_count = 0;
        codec->thread_type = FF_THREAD_FRAME;
    } else if (std::strcmp(format.encoder, "libsvtav1") == 0) {
        // SVT-AV1 writes its banner and its words on an abandoned stream to standard error
        // itself, not through the libraries' log; its own variable keeps it to fatal errors,
        // unless the user has set it. The sink's one line tells a refusal.
        setenv("SVT_LOG", "0", 0);
        codec->bit_rate = 0;  // constant quality: no bit rate of its own
        av_dict_set(options, "crf", crf, 0);
        av_dict_set(options, "preset", "10", 0);
    }
}

// Converts and encodes; the parts both sinks share.
struct Encoder {
    AVCodecContext* codec = nullptr;
    FrameConverter converter;
    AVPacket* packet = nullptr;
    int width = 0;         // pixels
    int height = 0;        // pixels
    long frames = 0;       // frames sent so far: the next one's time stamp
    bool drained = false;  // the end of the stream has been sent

    ~Encoder() {
        // SVT-AV1 waits for ever in its release for the end of a stream that was never sent:
        // an abandoned recording is drained, its packets dropped.
        if (codec != nullptr && avcodec_is_open(codec) && !drained &&
            avcodec_send_frame(codec, nullptr) >= 0) {
            while (packet != nullptr && avcodec_receive_packet(codec, packet) >= 0) {
                av_packet_unref(packet);
            }
        }
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    // The encoder named, made for frames of that shape; options as chooseEncoderOptions leaves
    // them, applied as it opens. global: the container wants the stream's headers apart.
    bool open(const RecordingFormat& format, const RecordingShape& shape, AVPixelFormat pixels,
              bool global, std::string& error) {
        const AVCodec* found = avcodec_find_encoder_by_name(format.encoder);
        if (found == nullptr) {
            error = std::string("FFmpeg's libraries have no encoder ") + format.encoder;
            return false;
        }
        codec = avcodec_alloc_context3(found);
        width = shape.width;
        height = shape.height;
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = pixels;
        codec->time_base = AVRational{1, shape.framesPerSecond};
        codec->framerate = AVRational{shape.framesPerSecond, 1};
        // A key frame every two seconds, so that a player can seek.
        codec->gop_size = 2 * shape.framesPerSecond;
        if (pixels == AV_PIX_FMT_YUV420P) {
            codec->colorspace = AVCOL_SPC_SMPTE170M;
            codec->color_primaries = AVCOL_PRI_SMPTE170M;
            codec->color_trc = AVCOL_TRC_SMPTE170M;
            codec->color_range = AVCOL_RANGE_MPEG;
        }
        if (global) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        AVDictionary* options = nullptr;
        chooseEncoderOptions(format, shape.quality < 0 ? format.defaultQuality : shape.quality,
                             codec, &options);
        const int opened = avcodec_open2(codec, found, &options);
        av_dict_free(&options);
        if (opened < 0) {
            error = std::string("the encoder ") + format.encoder +
                    " refused the recording: " + libraryReason(opened);
            return false;
        }
        packet = av_packet_alloc();
        if (packet == nullptr) {
            error = "out of memory for a packet";
            return false;
        }
        return converter.open(width, height, pixels, error);
    }

    void convert(const std::uint8_t* bgra) {
        converter.convert(bgra);
        converter.picture->pts = frames++;
    }
};

class VideoFileSink : public FrameSink {
  public:
    ~VideoFileSink() override { release(); }

    bool open(const std::string& target, const RecordingFormat& format, const RecordingShape& shape,
              std::string& error) {
        path = target;
        temporary = makeTemporaryBeside(path, error);
        if (temporary.empty()) {
            return false;
        }
        if (avformat_alloc_output_context2(&output, nullptr, format.muxer, temporary.c_str()) < 0) {
            error = std::string("FFmpeg's libraries have no container ") + format.muxer;
            return false;
        }
        const bool global = (output->oformat->flags & AVFMT_GLOBALHEADER) != 0;
        if (!encoder.open(format, shape, AV_PIX_FMT_YUV420P, global, error)) {
            return false;
        }
        stream = avformat_new_stream(output, nullptr);
        if (stream == nullptr ||
            avcodec_parameters_from_context(stream->codecpar, encoder.codec) < 0) {
            error = "FFmpeg's libraries cannot make the video stream";
            return false;
        }
        stream->time_base = encoder.codec->time_base;
        stream->avg_frame_rate = encoder.codec->framerate;
        const int opened = avio_open(&output->pb, temporary.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            error = writeRefusal(path, libraryReason(opened));
            return false;
        }
        AVDictionary* options = nullptr;
        if (format.container == RecordingContainer::Mp4) {
            // The index at the front, so that phones and browsers play the file as it arrives.
            av_dict_set(&options, "movflags", "+faststart", 0);
        }
        const int header = avformat_write_header(output, &options);
        av_dict_free(&options);
        return checked(header, error);
    }

    bool write(const std::uint8_t* bgra, std::string& error) override {
        encoder.convert(bgra);
        return send(encoder.converter.picture, error);
    }

    bool finish(std::string& error) override {
        if (!send(nullptr, error)) {
            return false;
        }
        if (!checked(av_write_trailer(output), error)) {
            return false;
        }
        const int closed = avio_closep(&output->pb);
        if (closed < 0) {
            error = writeRefusal(path, libraryReason(closed));
            return false;
        }
        if (!nameTemporary(temporary, path, error)) {
            return false;
        }
        temporary.clear();
        return true;
    }

    void abandon() override {
        release();
        if (!temporary.empty()) {
            unlink(temporary.c_str());
            temporary.clear();
        }
    }

  private:
    // The frame to the encoder, null to drain it, and whatever it gives into the container.
    bool send(const AVFrame* frame, std::string& error) {
        int sent = avcodec_send_frame(encoder.codec, frame);
        encoder.drained = encoder.drained || frame == nullptr;
        if (sent < 0) {
            error = "the encoder failed: " + libraryReason(sent);
            return false;
        }
        for (;;) {
            const int received = avcodec_receive_packet(encoder.codec, encoder.packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return true;
            }
            if (received < 0) {
                error = "the encoder failed: " + libraryReason(received);
                return false;
            }
            av_packet_rescale_ts(encoder.packet, encoder.codec->time_base, stream->time_base);
            encoder.packet->stream_index = stream->index;
            if (!checked(av_interleaved_write_frame(output, encoder.packet), error)) {
                return false;
            }
        }
    }

    // A write's outcome, or the error the file's buffer met since (a full disk is seen there).
    bool checked(int outcome, std::string& error) {
        if (outcome >= 0 && output->pb != nullptr && output->pb->error < 0) {
            outcome = output->pb->error;
        }
        if (outcome < 0) {
            error = writeRefusal(path, libraryReason(outcome));
            return false;
        }
        return true;
    }

    void release() {
        if (output != nullptr) {
            avio_closep(&output->pb);
            avformat_free_context(output);
            output = nullptr;
        }
    }

    std::string path;
    std::string temporary;  // the file being written; empty once named or removed
    AVFormatContext* output = nullptr;
    AVStream* stream = nullptr;  // belongs to output
    Encoder encoder;
};

// One PNG file a frame, each written whole under a temporary name and then named.
class PngFramesSink : public FrameSink {
  public:
    ~PngFramesSink() override = default;

    bool open(const std::string& target, const RecordingFormat& format, const RecordingShape& shape,
              std::string& error) {
        pattern = target;
        // The first frame's place is tried now, so that an unwritable folder is told at once.
        const std::string first = frameFileName(pattern, 0);
        const std::string trial = makeTemporaryBeside(first, error);
        if (trial.empty()) {
            return false;
        }
        unlink(trial.c_str());
        return encoder.open(format, shape, AV_PIX_FMT_RGB24, false, error);
    }

    bool write(const std::uint8_t* bgra, std::string& error) override {
        encoder.convert(bgra);
        return encodeFrame(error);
    }

    bool finish(std::string& error) override { return send(nullptr, error); }

    // Every frame of the recording goes, not only the one that failed: a failed recording leaves
    // no file.
    void abandon() override {
        for (const std::string& file : written) {
            unlink(file.c_str());
        }
        written.clear();
    }

  private:
    bool encodeFrame(std::string& error) { return send(encoder.converter.picture, error); }

    // The frame to the encoder, null to drain it; each picture it gives, one frame's file,
    // is named by its time stamp, the frame's number: the encoder's threads work on several
    // frames at once and give them back later.
    bool send(const AVFrame* frame, std::string& error) {
        int outcome = avcodec_send_frame(encoder.codec, frame);
        encoder.drained = encoder.drained || frame == nullptr;
        while (outcome >= 0) {
            outcome = avcodec_receive_packet(encoder.codec, encoder.packet);
            if (outcome < 0) {
                break;
            }
            const std::string file = frameFileName(pattern, long(encoder.packet->pts));
            const bool stored =
                store(file, encoder.packet->data, std::size_t(encoder.packet->size), error);
            av_packet_unref(encoder.packet);
            if (!stored) {
                return false;
            }
        }
        if (outcome != AVERROR(EAGAIN) && outcome != AVERROR_EOF) {
            error = "the PNG encoder failed: " + libraryReason(outcome);
            return false;
        }
        return true;
    }

    bool store(const std::string& file, const std::uint8_t* bytes, std::size_t size,
               std::string& error) {
        const std::string temporary = makeTemporaryBeside(file, error);
        if (temporary.empty()) {
            return false;
        }
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        bool whole = descriptor >= 0;
        int reason = errno;
        while (whole && size > 0) {
            const ssize_t done = ::write(descriptor, bytes, size);
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                reason = done < 0 ? errno : ENOSPC;
                whole = false;
                break;
            }
            bytes += done;
            size -= std::size_t(done);
        }
        if (descriptor >= 0 && close(descriptor) != 0 && whole) {
            reason = errno;
            whole = false;
        }
        if (!whole) {
            unlink(temporary.c_str());
            error = writeRefusal(file, std::strerror(reason));
            return false;
        }
        if (!nameTemporary(temporary, file, error)) {
            unlink(temporary.c_str());
            return false;
        }
        written.push_back(file);
        return true;
    }

    std::string pattern;
    std::vector<std::string> written;  // the frames' files so far
    Encoder encoder;
};

}  // namespace

std::unique_ptr<FrameSink> openFrameSink(const std::string& path, const RecordingFormat& format,
                                         const RecordingShape& shape, std::string& error) {
    // The libraries' own words would come between the progress line's rewrites; a failure is
    // told in the sink's one line instead.
    av_log_set_level(AV_LOG_QUIET);
    if (format.container == RecordingContainer::PngFrames) {
        auto sink = std::make_unique<PngFramesSink>();
        if (!sink->open(path, format, shape, error)) {
            sink->abandon();
            return nullptr;
        }
        return sink;
    }
    auto sink = std::make_unique<VideoFileSink>();
    if (!sink->open(path, format, shape, error)) {
        sink->abandon();
        return nullptr;
    }
    return sink;
}
