// Decodes an audio file of any type FFmpeg reads into a WAV file written with libsndfile.
#include "auxiliary/AudioTranscoder.h"

#include "auxiliary/AudioContainerCheck.h"
#include "platform/TextCodec.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace AudioTranscoder {
namespace {

// The demuxers of the containers the import accepts; a file is never probed as anything else.
constexpr const char* kFormats = "wav,mp3,ogg,asf,aac,mov,mp4,m4a,3gp,3g2";

// av_strerror puts a generic text in the buffer even for a code it does not know, so its return
// value is not needed.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Everything one decoding holds, released in one place whatever way the decoding ends.
struct Session {
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    SwrContext* Resampler = nullptr;
    AVPacket* Packet = nullptr;
    AVFrame* Frame = nullptr;
    SNDFILE* Output = nullptr;
    // Kept between frames so that its storage is reused; Convert resizes it for each block.
    std::vector<float> Samples;

    ~Session() {
        if (Output != nullptr) {
            sf_close(Output);
        }
        av_frame_free(&Frame);
        av_packet_free(&Packet);
        swr_free(&Resampler);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
    }
};

// An absent dictionary is fine here, as av_dict_get then finds nothing. FFmpeg keeps its metadata
// in UTF-8, hence the conversion.
std::string TitleOf(const AVDictionary* metadata) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, "title", nullptr, 0);
    return entry != nullptr && entry->value != nullptr ? TextCodec::FromUtf8(entry->value) : std::string();
}

// True for samples of at most 16 bits, packed or planar. Begin then writes 16-bit PCM, which holds
// them in full; wider integer and floating-point samples go to 24-bit PCM.
bool IsNarrowFormat(int format) {
    switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        return true;
    default:
        return false;
    }
}

// One object serves one decoding: Run opens the source, pushes packets through codec, resampler
// and WAV writer, and checks the result. The target, the result and the error text belong to the
// caller; the last two are held by reference and must outlive the object.
class Decoder {
public:
    Decoder(const std::string& target, Decoded& decoded, std::string& error)
        : m_target(target), m_decoded(decoded), m_error(error) {}

    // On false the target may hold a partial file, which the caller removes with Discard. On true
    // the file is closed and complete.
    bool Run(const std::string& source) {
        if (!Open(source)) {
            return false;
        }
        while (true) {
            const int read = av_read_frame(m_session.Format, m_session.Packet);
            // The end of the input is not yet proof of a whole file, since a cut file can end the
            // same way; IsWhole decides that after the loop.
            if (read == AVERROR_EOF) {
                break;
            }
            if (read < 0) {
                return Fail(AvError(read));
            }
            // Packets of other streams, such as a cover picture, are read and released but never
            // reach the codec.
            const bool ours = m_session.Packet->stream_index == m_stream;
            // A cart must air whole: a damaged packet, skipped, would make it short without a
            // word, so the file is refused instead.
            if (ours && (m_session.Packet->flags & AV_PKT_FLAG_CORRUPT) != 0) {
                av_packet_unref(m_session.Packet);
                return Damaged("a part of its audio is cut off or corrupt");
            }
            // The codec takes its own reference to the data it needs, so the packet can be
            // released at once, before the result is examined, and no exit below leaks it.
            const int sent = ours ? avcodec_send_packet(m_session.Codec, m_session.Packet) : 0;
            av_packet_unref(m_session.Packet);
            if (sent == AVERROR_INVALIDDATA) {
                return Damaged("a part of its audio cannot be decoded (" + AvError(sent) + ")");
            }
            if (sent < 0) {
                return Fail(AvError(sent));
            }
            // Emptying the decoder after every packet keeps it ready for the next one; otherwise
            // avcodec_send_packet could answer EAGAIN, which would be taken as a failure here.
            if (ours && !Receive()) {
                return false;
            }
        }
        // A null packet tells the codec that no more input comes, so it gives out the frames it
        // still holds back. The resampler is flushed after that, because those last frames pass
        // through it too.
        avcodec_send_packet(m_session.Codec, nullptr);
        if (!Receive() || !FlushResampler()) {
            return false;
        }
        // This has to come before IsWhole, which divides by the sample rate: that rate is known
        // only once a frame has been written.
        if (m_decoded.Frames <= 0) {
            return Fail("it holds no audio that can be decoded");
        }
        if (!IsWhole(source)) {
            return false;
        }
        // Closing completes the WAV header and can itself fail, so its result counts as part of
        // the write. The handle is cleared whatever the result, or Discard or the destructor would
        // close it a second time.
        const int closed = sf_close(m_session.Output);
        m_session.Output = nullptr;
        return closed == 0 || Fail("the decoded audio could not be written");
    }

    // Removes what was written after a failure.
    void Discard() {
        if (m_session.Output != nullptr) {
            sf_close(m_session.Output);
            m_session.Output = nullptr;
        }
        QFile::remove(TextCodec::ToQString(m_target));
    }

private:
    // Returns false so that a caller can report and leave in one statement, or write "condition ||
    // Fail(...)".
    bool Fail(const std::string& reason) {
        m_error = reason;
        return false;
    }
    // Sets the mark that lets the caller tell a broken source file from other failures, such as a
    // full disk or an unsupported format.
    bool Damaged(const std::string& reason) {
        m_decoded.Damaged = true;
        return Fail(reason);
    }

    // The decoded audio reaches the end the file declares: the container's own word where it
    // keeps one (a WAV header's size, an Ogg stream's last page), and the length the demuxer
    // read from the file (an MP3 frame count, an MP4 or Ogg time) unless that is only a guess
    // from the bit rate. A codec's delay and padding make a whole file differ a little.
    bool IsWhole(const std::string& source) {
        // The demuxer's name picks the check: "wav" and "ogg" are examined, and the combined name
        // of the MPEG-4 demuxer or any other gives an empty answer.
        const std::string why = AudioContainerCheck::WhyIncomplete(source, m_session.Format->iformat->name);
        if (!why.empty()) {
            return Damaged(why);
        }
        if (m_session.Format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
            return true;
        }
        // The chosen stream's own duration is preferred, as the container's may cover a longer
        // stream beside it. It counts in units of time_base: 480000 at 1/48000 is 10 s. With
        // neither known, declared stays at -1 and the file passes.
        const AVStream* stream = m_session.Format->streams[m_stream];
        double declared = -1;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            declared = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        } else if (m_session.Format->duration != AV_NOPTS_VALUE && m_session.Format->duration > 0) {
            declared = static_cast<double>(m_session.Format->duration) / AV_TIME_BASE;
        }
        const double decoded = static_cast<double>(m_decoded.Frames) / m_decoded.SampleRate;
        constexpr double kCodecSlack = 0.1;
        // Only a shortfall is refused, never extra length. With 10 s declared at 44100 Hz, 434385
        // frames are 9.85 s, and 9.95 is still below 10, so the file is damaged; 9.95 s decoded
        // would pass.
        if (declared > 0 && decoded + kCodecSlack < declared) {
            char text[128];
            std::snprintf(text, sizeof text, "its audio ends after %.2f s of the %.2f s the file declares",
                          decoded, declared);
            return Damaged(text);
        }
        return true;
    }

    // Leaves the session ready for the read loop: demuxer open, stream chosen, codec open, packet
    // and frame allocated. The output is not touched yet, so a source that cannot be opened
    // creates no file.
    bool Open(const std::string& source) {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", kFormats, 0);
        // "file:" keeps a name such as "http:x.mp3" or "concat:a|b" a plain local file.
        const std::string url = "file:" + TextCodec::ToUtf8(source);
        // FFmpeg takes the options it used out of the dictionary and leaves the rest, so it is
        // freed on success and failure alike. When opening fails, Format is null again and the
        // destructor has nothing to close.
        const int opened = avformat_open_input(&m_session.Format, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            return Fail(AvError(opened));
        }
        const int found = avformat_find_stream_info(m_session.Format, nullptr);
        if (found < 0) {
            return Fail(AvError(found));
        }
        const AVCodec* codec = nullptr;
        // The two -1 values ask for no particular stream and no related one. The call also returns
        // the matching decoder, and its error code tells an audio stream without a decoder from a
        // file without audio.
        m_stream = av_find_best_stream(m_session.Format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || codec == nullptr) {
            return Fail(m_stream == AVERROR_DECODER_NOT_FOUND ? "there is no decoder for its audio"
                                                              : "it holds no audio stream");
        }
        const AVStream* stream = m_session.Format->streams[m_stream];
        m_decoded.Title = TitleOf(m_session.Format->metadata);
        // Some containers, Ogg among them, keep their tags with the stream and not with the file,
        // so the stream is asked second.
        if (m_decoded.Title.empty()) {
            m_decoded.Title = TitleOf(stream->metadata);
        }
        m_session.Codec = avcodec_alloc_context3(codec);
        if (m_session.Codec == nullptr) {
            return Fail("out of memory");
        }
        int result = avcodec_parameters_to_context(m_session.Codec, stream->codecpar);
        if (result >= 0) {
            // Packet times are counted in the stream's unit; the codec has to be told which before
            // it is opened and given packets.
            m_session.Codec->pkt_timebase = stream->time_base;
            result = avcodec_open2(m_session.Codec, codec, nullptr);
        }
        if (result < 0) {
            return Fail(AvError(result));
        }
        m_session.Packet = av_packet_alloc();
        m_session.Frame = av_frame_alloc();
        // Run and Receive use both without a test, so they are checked here once.
        return (m_session.Packet != nullptr && m_session.Frame != nullptr) || Fail("out of memory");
    }

    // Takes every frame the decoder has ready.
    bool Receive() {
        while (true) {
            const int received = avcodec_receive_frame(m_session.Codec, m_session.Frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return true;
            }
            if (received == AVERROR_INVALIDDATA) {
                return Damaged("a part of its audio cannot be decoded (" + AvError(received) + ")");
            }
            if (received < 0) {
                return Fail(AvError(received));
            }
            // A decoder may hide an error and still deliver a frame. Such a frame is refused for
            // the same reason as a corrupt packet.
            if (m_session.Frame->decode_error_flags != 0 ||
                (m_session.Frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
                av_frame_unref(m_session.Frame);
                return Damaged("a part of its audio is corrupt");
            }
            const bool written = WriteFrame(*m_session.Frame);
            av_frame_unref(m_session.Frame);
            if (!written) {
                return false;
            }
        }
    }

    // The output is set up from the first frame: a decoder tells its true layout only then.
    bool Begin(const AVFrame& frame) {
        AVChannelLayout input{};
        // Some files give only a number of channels and no arrangement. The usual layout for that
        // number is assumed then, and mono when even the number is missing.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0) {
            av_channel_layout_default(&input, std::max(frame.ch_layout.nb_channels, 1));
        } else if (av_channel_layout_copy(&input, &frame.ch_layout) < 0) {
            return Fail("out of memory");
        }
        m_decoded.SampleRate = frame.sample_rate;
        // Mono stays mono and everything else becomes stereo: a 5.1 source with six channels is
        // mixed down to two.
        m_decoded.Channels = input.nb_channels >= 2 ? 2 : 1;
        m_format = frame.format;
        AVChannelLayout output{};
        av_channel_layout_default(&output, m_decoded.Channels);
        // The rate is the same on both sides, so the resampler only changes the channel layout and
        // turns the samples into interleaved floats. It keeps its own copies of the layouts, which
        // are therefore released right away, before the result is tested.
        const int made =
            swr_alloc_set_opts2(&m_session.Resampler, &output, AV_SAMPLE_FMT_FLT, frame.sample_rate, &input,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&output);
        if (made < 0 || swr_init(m_session.Resampler) < 0) {
            return Fail("its audio cannot be converted");
        }
        SF_INFO info{};
        info.samplerate = m_decoded.SampleRate;
        info.channels = m_decoded.Channels;
        info.format = SF_FORMAT_WAV | (IsNarrowFormat(frame.format) ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
        // An open output also marks that Begin has succeeded: WriteFrame tests this handle to
        // decide whether to set up.
        m_session.Output = sf_open(TextCodec::ToUtf8(m_target).c_str(), SFM_WRITE, &info);
        if (m_session.Output == nullptr) {
            return Fail("the decoded audio could not be written");
        }
        // A compressed file decodes to peaks a little over full scale: they are clipped, not
        // wrapped round into clicks.
        sf_command(m_session.Output, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }

    bool WriteFrame(const AVFrame& frame) {
        // An empty frame is passed over before the set-up, so it cannot fix the output's rate and
        // format.
        if (frame.nb_samples <= 0) {
            return true;
        }
        if (m_session.Output == nullptr) {
            if (!Begin(frame)) {
                return false;
            }
        } else if (frame.sample_rate != m_decoded.SampleRate || frame.format != m_format) {
            return Fail("its audio changes format part way through");
        }
        // extended_data has one pointer per channel for planar samples and a single one for packed
        // samples, which is the form swr_convert expects.
        return Convert(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    }

    bool Convert(const uint8_t** input, int samples) {
        // This is an upper bound in frames that includes what the resampler still holds; the
        // number really produced comes from swr_convert. In stereo, room for 1152 frames takes
        // 2304 floats.
        const int room = swr_get_out_samples(m_session.Resampler, samples);
        if (room < 0) {
            return Fail("its audio cannot be converted");
        }
        m_session.Samples.resize(static_cast<std::size_t>(room) *
                                 static_cast<std::size_t>(m_decoded.Channels));
        auto* out = reinterpret_cast<uint8_t*>(m_session.Samples.data());
        // The output is interleaved and so has one plane, which is why the address of a single
        // pointer is enough.
        const int converted = swr_convert(m_session.Resampler, &out, room, input, samples);
        if (converted < 0) {
            return Fail("its audio cannot be converted");
        }
        // sf_writef_float counts frames and not single values, so its result compares directly
        // with converted. A smaller number means the write failed, for instance on a full disk.
        if (converted > 0 &&
            sf_writef_float(m_session.Output, m_session.Samples.data(), converted) != converted) {
            return Fail("the decoded audio could not be written");
        }
        // Counted only after the write succeeded, and per channel, so Frames divided by SampleRate
        // is the length in seconds that IsWhole needs.
        m_decoded.Frames += converted;
        return true;
    }

    // No input with a count of 0 asks swr_convert for what it still holds. Without a resampler no
    // frame ever came; that is passed as success so that Run can report the missing audio itself.
    bool FlushResampler() { return m_session.Resampler == nullptr || Convert(nullptr, 0); }

    std::string m_target;
    Decoded& m_decoded;
    std::string& m_error;
    Session m_session;
    // Both start at -1, which is neither a valid stream index nor a sample format, until Open and
    // Begin set them.
    int m_stream = -1;
    int m_format = -1;
};

} // namespace

// Whatever an earlier call left in decoded and error is cleared first. After a failure decoded may
// be partly filled, with its Damaged mark still of use, but no audio file is meant to remain at
// the target.
bool DecodeToWav(const std::string& source, const std::string& target, Decoded& decoded, std::string& error) {
    decoded = Decoded();
    error.clear();
    // Every failure comes back as a reason the caller shows; the library's own chatter about
    // a damaged file would only fill the program's error output.
    av_log_set_level(AV_LOG_FATAL);
    Decoder decoder(target, decoded, error);
    if (decoder.Run(source)) {
        return true;
    }
    // Called while the decoder still exists, as it owns the open output handle; the rest of the
    // session is released when the decoder goes out of scope.
    decoder.Discard();
    return false;
}

} // namespace AudioTranscoder
