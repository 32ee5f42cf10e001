// Reads a cart's audio file a piece at a time.
#include "audio/AudioDecoder.h"

#include "platform/FileHelper.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Frames read from the file at a time: 85 ms at 48 kHz.
constexpr int32_t PieceFrames = 4096;
// Bytes read from the file at a time. libsndfile reads 8 kB a call, and on a busy day the
// system calls cost more than the decoding.
constexpr std::size_t ReadBytes = 65536;

} // namespace

// The file as libsndfile reads it: through a buffer of its own, each refill one pread.
struct AudioDecoder::Source {
    int Descriptor = -1;
    int64_t Length = 0;
    int64_t Position = 0;
    // The decoder's read buffer, lent to the file while it is open.
    std::vector<char>* Buffer = nullptr;
    int64_t BufferStart = 0;
    std::size_t BufferLength = 0;

    ~Source() {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
    }

    static sf_count_t FileLength(void* data) { return static_cast<Source*>(data)->Length; }
    static sf_count_t Tell(void* data) { return static_cast<Source*>(data)->Position; }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
        auto* source = static_cast<Source*>(data);
        const int64_t base =
            whence == SEEK_CUR ? source->Position : (whence == SEEK_END ? source->Length : 0);
        const int64_t target = base + offset;
        if (target < 0) {
            return -1;
        }
        source->Position = target;
        return target;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* data) {
        auto* source = static_cast<Source*>(data);
        auto* bytes = static_cast<char*>(out);
        sf_count_t done = 0;
        while (done < count) {
            const int64_t inBuffer = source->Position - source->BufferStart;
            if (inBuffer >= 0 && inBuffer < static_cast<int64_t>(source->BufferLength)) {
                const auto taken = static_cast<sf_count_t>(
                    std::min<int64_t>(count - done, static_cast<int64_t>(source->BufferLength) - inBuffer));
                std::memcpy(bytes + done, source->Buffer->data() + inBuffer, static_cast<std::size_t>(taken));
                done += taken;
                source->Position += taken;
                continue;
            }
            source->Buffer->resize(ReadBytes);
            const ssize_t read =
                ::pread(source->Descriptor, source->Buffer->data(), ReadBytes, source->Position);
            if (read <= 0) {
                source->BufferLength = 0;
                break;
            }
            source->BufferStart = source->Position;
            source->BufferLength = static_cast<std::size_t>(read);
        }
        return done;
    }
};

// A WAV file of one silent stereo 16-bit frame at 48 kHz, read from memory.
struct AudioDecoder::SilentWav {
    static constexpr unsigned char Bytes[] = {'R',  'I',  'F', 'F', 40, 0,    0, 0, 'W', 'A', 'V', 'E',
                                              'f',  'm',  't', ' ', 16, 0,    0, 0, 1,   0,   2,   0,
                                              0x80, 0xBB, 0,   0,   0,  0xEE, 2, 0, 4,   0,   16,  0,
                                              'd',  'a',  't', 'a', 4,  0,    0, 0, 0,   0,   0,   0};
    sf_count_t Position = 0;

    static sf_count_t Length(void*) { return sizeof Bytes; }
    static sf_count_t Tell(void* data) { return static_cast<SilentWav*>(data)->Position; }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
        auto* wav = static_cast<SilentWav*>(data);
        const sf_count_t base = whence == SEEK_CUR ? wav->Position : (whence == SEEK_END ? sizeof Bytes : 0);
        wav->Position = std::clamp<sf_count_t>(base + offset, 0, sizeof Bytes);
        return wav->Position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* data) {
        auto* wav = static_cast<SilentWav*>(data);
        const sf_count_t taken =
            std::clamp<sf_count_t>(static_cast<sf_count_t>(sizeof Bytes) - wav->Position, 0, count);
        std::memcpy(out, Bytes + wav->Position, static_cast<std::size_t>(taken));
        wav->Position += taken;
        return taken;
    }
};

AudioDecoder::AudioDecoder() = default;

AudioDecoder::~AudioDecoder() {
    Close();
    LetGoOfStandIn();
}

void AudioDecoder::LetGoOfStandIn() {
    if (m_standIn != nullptr) {
        sf_close(m_standIn);
        m_standIn = nullptr;
    }
    m_silent.reset();
}

bool AudioDecoder::Open(const std::string& path) {
    Close();
    // What libsndfile took for the stand-in is free again just before it takes as much for
    // the file, and it takes those pages rather than fresh ones.
    LetGoOfStandIn();
    auto source = std::make_unique<Source>();
    source->Buffer = &m_readBuffer;
    // Never waits on a FIFO or a device put in a cart's place: the break is cued on the playout thread.
    source->Descriptor = FileHelper::OpenFile(path, O_RDONLY);
    struct stat status {};
    if (source->Descriptor < 0 || ::fstat(source->Descriptor, &status) != 0) {
        return false;
    }
    source->Length = status.st_size;
    SF_VIRTUAL_IO io{&Source::FileLength, &Source::Seek, &Source::Read, &Source::Write, &Source::Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, source.get());
    if (file == nullptr) {
        return false;
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        sf_close(file);
        return false;
    }
    m_file = file;
    m_source = std::move(source);
    m_path = path;
    m_sampleRate = info.samplerate;
    m_channels = info.channels;
    m_frames = info.frames > 0 ? info.frames : 0;
    m_position = 0;
    m_buffer.clear();
    m_bufferFrom = 0;
    return true;
}

void AudioDecoder::Close() {
    if (m_file != nullptr) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_source.reset();
    m_path.clear();
    m_sampleRate = 0;
    m_channels = 0;
    m_frames = 0;
    m_position = 0;
    m_buffer.clear();
    m_bufferFrom = 0;
}

bool AudioDecoder::Seek(int64_t frame) {
    if (m_file == nullptr) {
        return false;
    }
    const int64_t target = std::clamp<int64_t>(frame, 0, m_frames);
    if (target == m_position) {
        return true;
    }
    const auto buffered = static_cast<int64_t>((m_buffer.size() - m_bufferFrom) / 2);
    if (target > m_position && target < m_position + buffered) {
        // Still in the piece read: a seek within the play of a list, or a repeat of a short part.
        m_bufferFrom += static_cast<std::size_t>(target - m_position) * 2;
        m_position = target;
        return true;
    }
    if (sf_seek(m_file, target, SEEK_SET) < 0) {
        return false;
    }
    m_buffer.clear();
    m_bufferFrom = 0;
    m_position = target;
    return true;
}

void AudioDecoder::Reserve() {
    // An open file's piece is in these buffers: they are left as they are.
    if (m_file != nullptr) {
        return;
    }
    m_readBuffer.resize(ReadBytes);
    // The kernel writes every piece of the file into this buffer, and its first write to a
    // page can cost microseconds of its own however long the page has been the program's
    // (measured on a virtual machine: 0.1 ms for the buffer's sixteen pages, paid at each
    // split's first cue, nothing after). One read of zeros into it pays that while the engine
    // starts.
    const int zeros = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    if (zeros >= 0) {
        [[maybe_unused]] const ssize_t read = ::read(zeros, m_readBuffer.data(), ReadBytes);
        ::close(zeros);
    }
    // Resized, then emptied: the pages are written once and the capacity stays.
    m_buffer.resize(static_cast<std::size_t>(PieceFrames) * 2);
    m_buffer.clear();
    m_bufferFrom = 0;
    // libsndfile takes tens of kilobytes for every file it opens, and the first cue's twelve
    // opens found fresh pages for them (32 page faults, 0.3 to 0.5 ms) wherever the engine's
    // start had taken the pages freed before: a file of its own, silent and in memory, held
    // open until the first file opens, takes that memory now.
    if (m_standIn == nullptr) {
        m_silent = std::make_unique<SilentWav>();
        SF_VIRTUAL_IO io{&SilentWav::Length, &SilentWav::Seek, &SilentWav::Read, &SilentWav::Write,
                         &SilentWav::Tell};
        SF_INFO info{};
        m_standIn = sf_open_virtual(&io, SFM_READ, &info, m_silent.get());
    }
}

bool AudioDecoder::Fill() {
    m_buffer.resize(static_cast<std::size_t>(PieceFrames) * 2);
    m_bufferFrom = 0;
    sf_count_t read = 0;
    if (m_channels == 2) {
        read = sf_readf_float(m_file, m_buffer.data(), PieceFrames);
    } else {
        m_scratch.resize(static_cast<std::size_t>(PieceFrames) * static_cast<std::size_t>(m_channels));
        read = sf_readf_float(m_file, m_scratch.data(), PieceFrames);
        float* out = m_buffer.data();
        const float* in = m_scratch.data();
        if (m_channels == 1) {
            for (sf_count_t frame = 0; frame < read; ++frame) {
                out[frame * 2] = in[frame];
                out[frame * 2 + 1] = in[frame];
            }
        } else {
            for (sf_count_t frame = 0; frame < read; ++frame) {
                out[frame * 2] = in[frame * m_channels];
                out[frame * 2 + 1] = in[frame * m_channels + 1];
            }
        }
    }
    m_buffer.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * 2);
    return read > 0;
}

int32_t AudioDecoder::ReadStereo(float* out, int32_t frames) {
    if (m_file == nullptr || frames <= 0) {
        return 0;
    }
    int32_t done = 0;
    while (done < frames) {
        if (m_bufferFrom >= m_buffer.size() && !Fill()) {
            break;
        }
        const auto available = static_cast<int32_t>((m_buffer.size() - m_bufferFrom) / 2);
        const int32_t count = std::min(frames - done, available);
        std::copy_n(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_bufferFrom), count * 2,
                    out + static_cast<std::ptrdiff_t>(done) * 2);
        m_bufferFrom += static_cast<std::size_t>(count) * 2;
        done += count;
        m_position += count;
    }
    return done;
}
