/*
 * Plays a short row of symbols through the built-in synthesizer and judges the resulting WAV file
 * by its loudness. FileSynthSystem is installed as the MIDI system, so the device opened for the
 * player renders into the file while the test advances a virtual clock. Once the player is gone,
 * read_wav parses the file and rms measures one stretch that must be silent and one that must
 * sound. The clock has to outlive FileSynthSystem, which keeps only a reference to it.
 */
#include "midi_test_support.h"

#include "platform/midi_out_fluidsynth.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

namespace {

using namespace midi_test;

// Device 0 is the built-in synthesizer rendering into a file at the virtual
// clock's times, so no sound card is needed.
class FileSynthSystem : public lorv::MidiOutSystem {
public:
    FileSynthSystem(QString wav, QString font, const lorv::TimerClock& clock)
        : wav_(std::move(wav)), font_(std::move(font)), clock_(clock)
    {
    }
    unsigned device_count() override { return 1; }
    lorv::MidiResult device_caps(unsigned, lorv::MidiOutCaps& caps) override
    {
        caps.product_name = "file synthesizer";
        caps.synthesizer = true;
        return lorv::kMidiOk;
    }
    lorv::MidiResult open(unsigned, lorv::MidiOutHandle& device) override
    {
        return lorv::open_fluidsynth_file(wav_, font_, clock_, device);
    }

private:
    QString wav_, font_;
    const lorv::TimerClock& clock_;
};

// Samples are interleaved by channel. A rate or channel count still at 0 tells the caller that no
// usable format chunk was read.
struct Pcm {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;
};

// The "fmt " and "data" chunks of a 16-bit PCM WAV file.
Pcm read_wav(const QString& path)
{
    Pcm pcm;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return pcm;
    const QByteArray b = f.readAll();
    // WAV numbers are little-endian. Each byte goes through uint8_t because a plain char may be
    // signed and would smear its sign over the higher bytes.
    auto u32 = [&](qsizetype at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
                                          static_cast<std::uint8_t>(b[at + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
    };
    auto u16 = [&](qsizetype at) {
        return static_cast<int>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
    };
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return pcm;
    // Chunks start after the 12 bytes of RIFF, size and WAVE. The condition guarantees that the 8
    // bytes of id and size can be read.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than the file has ends the walk; what was read before it
        // is kept.
        if (body + size > b.size())
            break;
        if (id == "fmt " && size >= 16) {
            if (u16(body) != 1 || u16(body + 14) != 16)
                return Pcm{};
            pcm.channels = u16(body + 2);
            pcm.rate = static_cast<int>(u32(body + 4));
        } else if (id == "data") {
            pcm.samples.resize(static_cast<std::size_t>(size / 2));
            std::memcpy(pcm.samples.data(), b.constData() + body, pcm.samples.size() * 2);
        }
        // RIFF pads chunks to an even length, so a body of 5 bytes is followed by one filler byte.
        at = body + size + (size & 1);
    }
    return pcm;
}

// Root mean square of the samples in [from, to). The end is clamped to the data, and an empty
// range gives 0 instead of dividing by zero.
double rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    double sum = 0;
    to = std::min(to, s.size());
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(MidiSynthRender, AShortScoreThroughTheBuiltInSynthesizerIsAudible)
{
    const QString font = lorv::find_sound_font();
    ASSERT_FALSE(font.isEmpty()) << "no General MIDI sound font installed (setup installs timgm6mb-soundfont)";
    QTemporaryDir dir;
    const QString wav = dir.filePath("score.wav");
    lorv::VirtualClock clock;
    lorv::OneShotTimer timer(clock);
    FileSynthSystem synth(wav, font, clock);
    lorv::ScopedMidiOutSystem installed(synth);
    clear_rows();
    {
        // The player lives only in this block, so its destructor has run before read_wav opens the
        // file.
        MidiPlayer player(&timer);
        Receiver view;
        player.SetNotifyAndTempo(view.handle(), 10);
        // Half a second of silence (a rest), then C E G and a chord.
        set_row(0, {rest(48), note(16), note(18), note(20), chord({{16}, {18}, {20}}, 96)});
        TrackSource source;
        source.channel = 0;
        source.program = 0;
        source.Bind(0, 0, 0, 5, 0);
        player.AddSource(&source);
        player.Start();
        while (!player.IsIdle())
            clock.advance(100);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(view.count(lorv::kPlayEndedMessage), 1);
    }
    clear_rows();
    const Pcm pcm = read_wav(wav);
    ASSERT_GT(pcm.rate, 0);
    ASSERT_GT(pcm.channels, 0);
    const std::size_t frame = static_cast<std::size_t>(pcm.channels);
    // Samples per millisecond over all channels. The division comes first, so offsets stay on
    // whole frames: 44100 Hz in stereo gives 44 * 2 = 88.
    const std::size_t per_ms = static_cast<std::size_t>(pcm.rate) / 1000 * frame;
    // 10 ms to the first callback, 480 ms of rest, then 3 x 480 ms + 960 ms of notes.
    ASSERT_GE(pcm.samples.size(), per_ms * 2800);
    // The synthesizer dithers silence to about 1; its notes at velocity 64
    // come out near 100.
    EXPECT_LT(rms(pcm.samples, 0, per_ms * 450), 5.0);   // the rest is silent
    // The first note starts at 490 ms and the last ends at 2890 ms, so this window lies well
    // inside the notes, as the one above ends 40 ms before them.
    EXPECT_GT(rms(pcm.samples, per_ms * 550, per_ms * 2800), 50.0);
}

}   // namespace
