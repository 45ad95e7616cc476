/*
 * Checks opening, sending and closing through the MIDI output functions, mostly against a
 * recording system that a scoped object installs for the length of a test. The recording system
 * notes the bytes, device and virtual time of each accepted message. Two tests do without it: one
 * asks the machine's real device list, the other opens a synthesizer that writes to a file. The
 * last test covers how the sound font is chosen from the settings.
 */
#include "platform/app_settings.h"
#include "platform/console.h"
#include "platform/midi_out.h"
#include "platform/midi_out_fluidsynth.h"
#include "platform/midi_out_recording.h"
#include "platform/oneshot_timer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using namespace lorv;

TEST(MidiOut, ShortMessagesAreCheckedBeforeTheyReachTheDevice)
{
    VirtualClock clock;
    RecordingMidiOutSystem system(clock);
    ScopedMidiOutSystem installed(system);
    MidiOutHandle handle;
    ASSERT_EQ(midi_out_open(handle, 0), kMidiOk);

    struct Case {
        // The status is in the low byte and the data bytes follow upwards: 0x403C90 goes out as 90
        // 3C 40.
        std::uint32_t message;
        // A refused message has an empty sent list, which the loop takes to mean that nothing may
        // reach the device.
        MidiResult result;
        std::vector<std::uint8_t> sent;
    };
    const Case cases[] = {
        {0x403C90, kMidiOk, {0x90, 0x3C, 0x40}}, {0x0019C2, kMidiOk, {0xC2, 0x19}},   // program change: two bytes
        {0x7F19C2, kMidiOk, {0xC2, 0x19}},                                            // a third byte is not part of it
        {0x007BB0, kMidiOk, {0xB0, 0x7B, 0x00}}, {0x40DB90, kMidiInvalidParam, {}},   // key 219
        {0x803C90, kMidiInvalidParam, {}},                                            // velocity 128
        {0x403C10, kMidiInvalidParam, {}},                                            // no status byte
        {0x0000F0, kMidiInvalidParam, {}},                                            // system exclusive
    };
    for (const Case& c : cases) {
        // Forgets the messages of earlier cases, so that exactly one message can be expected
        // below.
        system.clear();
        EXPECT_EQ(midi_out_short_msg(handle, c.message), c.result) << std::hex << c.message;
        auto sent = system.messages();
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty()) << std::hex << c.message;
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].bytes, c.sent) << std::hex << c.message;
        }
    }
    EXPECT_EQ(midi_out_close(handle), kMidiOk);
    // After the first close the handle is refused for closing again as well as for sending.
    EXPECT_EQ(midi_out_close(handle), kMidiInvalidHandle);
    EXPECT_EQ(midi_out_short_msg(handle, 0x403C90), kMidiInvalidHandle);
}

TEST(MidiOut, RecordingDevicesLogTimeAndDeviceAndCanRefuseToOpen)
{
    VirtualClock clock;
    RecordingMidiOutSystem system(clock, 2);
    ScopedMidiOutSystem installed(system);
    EXPECT_EQ(midi_out_num_devs(), 2u);
    MidiOutCaps caps;
    EXPECT_EQ(midi_out_get_dev_caps(1, caps), kMidiOk);
    EXPECT_EQ(midi_out_get_dev_caps(2, caps), kMidiBadDeviceId);

    MidiOutHandle handle;
    // Device ids start at 0, so with two devices 2 is the first bad one.
    EXPECT_EQ(midi_out_open(handle, 2), kMidiBadDeviceId);
    EXPECT_FALSE(handle);
    ASSERT_EQ(midi_out_open(handle, 1), kMidiOk);
    // Time moves between opening and sending, so the 25 in the log shows that a message is stamped
    // when it is sent.
    clock.advance(25);
    midi_out_short_msg(handle, short_message(0x91, 60, 100));
    midi_out_close(handle);
    auto log = system.messages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].time_ms, 25);
    EXPECT_EQ(log[0].device, 1u);
    EXPECT_EQ(system.open_devices(), 0);

    // From here opening fails with the given result even for a valid device id, and the handle
    // must stay empty.
    system.set_open_result(kMidiAllocated);
    EXPECT_EQ(midi_out_open(handle, 0), kMidiAllocated);
    EXPECT_FALSE(handle);
}

TEST(MidiOut, MachineListStartsWithTheSynthesizer)
{
    // No recording system is installed in this test, so the calls below reach the machine's own
    // list.
    ConsoleCapture quiet;
    ASSERT_GE(midi_out_num_devs(), 1u);
    MidiOutCaps caps;
    ASSERT_EQ(midi_out_get_dev_caps(0, caps), kMidiOk);
    EXPECT_TRUE(caps.synthesizer);
    EXPECT_FALSE(caps.product_name.empty());
    EXPECT_LE(caps.product_name.size(), 31u);
    EXPECT_EQ(midi_out_get_dev_caps(midi_out_num_devs(), caps), kMidiBadDeviceId);
    // Without a sound card the synthesizer cannot play: an error result, no
    // handle. With one it opens; either way nothing else happens.
    MidiOutHandle handle;
    const MidiResult r = midi_out_open(handle, 0);
    EXPECT_EQ(r == kMidiOk, handle != nullptr);
}

TEST(MidiOut, FileSynthesizerNeedsASoundFont)
{
    QTemporaryDir dir;
    VirtualClock clock;
    MidiOutHandle handle;
    EXPECT_EQ(open_fluidsynth_file(dir.filePath("x.wav"), dir.filePath("missing.sf2"), clock, handle), kMidiNoDevice);
    EXPECT_FALSE(handle);
}

TEST(MidiOut, SoundFontSettingIsReadWhereTheOtherSettingsAre)
{
    QTemporaryDir settings_dir;
    QTemporaryDir fonts;
    ASSERT_TRUE(settings_dir.isValid() && fonts.isValid());
    // Has to stay alive through the loop: both the file written there and the lookup depend on
    // this folder.
    const SettingsFolderOverride in_folder(settings_dir.path());
    // A name that GBK cannot hold.
    const QString chosen = fonts.filePath(QStringLiteral("piano \u00f1.sf2"));
    {
        // Created empty, so finding it depends on its path and not on its contents.
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        QString setting;
        bool chosen_found;
    };
    const Case cases[] = {
        {"an existing file", chosen, true},
        {"a missing file", fonts.filePath(QStringLiteral("gone.sf2")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block destroys the QSettings object, which writes the file to disk before
            // find_sound_font() looks for the setting.
            QSettings ini(settings_dir.filePath(QStringLiteral("Lorv.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("MIDISECTION/SOUNDFONT"), c.setting);
        }
        const QString found = find_sound_font();
        if (c.chosen_found)
            EXPECT_EQ(found.toStdString(), chosen.toStdString());
        else
            EXPECT_NE(found.toStdString(), c.setting.toStdString());
    }
}

}   // namespace
