#pragma once
// Standard MIDI File writer, the stand-in of the MIDI-file writing kit. The
// file is built in memory and written to a temporary file in the target's
// folder that replaces the target only once it is complete, so a failed
// export leaves the old file as it was. Errors and warnings go to the console
// as "midi write error: ..." and "midi write warning: ...".
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace lorv {

// Variable-length quantity of a delta time (at most 0x0FFFFFFF).
void append_vlq(std::vector<std::uint8_t>& out, std::uint32_t value);

class MidiFileWriter {
public:
    explicit MidiFileWriter(const QString& path);
    ~MidiFileWriter();   // completes the file unless close() did
    MidiFileWriter(const MidiFileWriter&) = delete;
    MidiFileWriter& operator=(const MidiFileWriter&) = delete;

    // False when the file could not be opened (the kit's null file handle).
    bool is_open() const;

    // The track count written is the number of tracks ended, whatever tracks says.
    void header(int format, int tracks, int division);
    void begin_track();
    void elapsed_time(long long ticks);
    void note_on(int channel, int key, int velocity);
    // As a note-on with velocity 0 (running status) after a note-on, else 0x80.
    void note_off(int channel, int key, int velocity);
    // Channel messages besides the notes; they keep running status as notes do.
    void program_change(int channel, int program);
    void controller(int channel, int number, int value);
    // Set Tempo meta event (FF 51 03): microseconds per quarter note, 1 to
    // 16777215, at a tick of the current track counted from its start; it is
    // written in time order among the events that follow, before an event of
    // the same tick. One beyond the track's end is not written. A meta event
    // ends running status.
    void tempo(long long tick, long long microseconds_per_quarter);
    void end_track();

    // Ends an open track, writes the track count and replaces the target.
    // False when anything failed since the file was opened; the target is then
    // left untouched. Later calls return the first result.
    bool close();

private:
    // data2 < 0: a message of one data byte.
    void event(std::uint8_t status, int data1, int data2);
    bool write_delta();
    std::uint8_t data_byte(int value, const char* what);

    std::string target_;      // local 8-bit path of the file to replace
    std::string temporary_;   // the file being written, beside it
    int fd_ = -1;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> track_;
    bool header_written_ = false;
    bool in_track_ = false;
    bool closed_ = false;
    bool close_result_ = false;
    int tracks_ended_ = 0;
    std::uint64_t pending_delta_ = 0;
    std::uint64_t track_time_ = 0;   // ticks written in the current track
    struct ScheduledTempo {
        std::uint64_t tick;
        std::uint32_t microseconds;
    };
    std::vector<ScheduledTempo> tempi_;   // in time order
    std::uint8_t running_status_ = 0;
};

}   // namespace lorv
