/*
 * Builds a MIDI file in memory and puts it in place on close. Events go into a buffer for the
 * current track, each after the time gathered since the last one; ending the track appends it,
 * with its length, to the bytes of the file. Tempo changes wait in a list sorted by tick and are
 * merged in when a later event or the track's end reaches them. The header has to come before the
 * first track ends, because close fills in the track count at a fixed position.
 */
#include "platform/smf_writer.h"

#include "platform/console.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorv {

namespace {

constexpr std::uint64_t kWarnDelta = 16777215;
// The most that four groups of seven bits hold, which keeps append_vlq within its array.
constexpr std::uint64_t kMaxDelta = 0x0FFFFFFF;

// Writes the high byte first, as MIDI files need, over four bytes that must already exist.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}

void append(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

void write_error(const std::string& path, const char* what, int error)
{
    console_printf("midi write error: %s %s: %s\n", what, path.c_str(), std::strerror(error));
}

// The permissions a new file gets from the process's file mask.
mode_t new_file_mode()
{
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}   // namespace

// Seven bits a byte, highest group first, with the top bit set on all but the last. 200 splits
// into 0x48 and 1 and is written 0x81 0x48; 0 still gives one byte.
void append_vlq(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    if (value > kMaxDelta)
        value = kMaxDelta;
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// The file is written beside the target and renamed over it only when every
// byte is on disk: a full disk, a size limit or an I/O error leaves the old
// file as it was (Qt's save file commits a short file after such errors).
MidiFileWriter::MidiFileWriter(const QString& path)
{
    // Renaming over a link would replace the link itself, so an existing target is written
    // instead.
    QString resolved = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        resolved = info.canonicalFilePath();
    target_ = QFile::encodeName(resolved).toStdString();
    if (QFileInfo(resolved).isDir()) {
        write_error(target_, "cannot open", EISDIR);
        return;
    }
    // The temporary file goes into the target's own folder because a rename cannot cross file
    // systems.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp fills in the X's in place, so pattern holds the real name afterwards.
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        write_error(target_, "cannot open", errno);
        return;
    }
    temporary_ = pattern;
    struct stat old {};
    // mkstemp makes a file only its owner can use, so the old file's permissions, or those of a
    // new file, are set.
    const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : new_file_mode();
    ::fchmod(fd_, mode);
}

// A writer destroyed without close() still puts its file in place, but the result is lost.
MidiFileWriter::~MidiFileWriter() { close(); }

bool MidiFileWriter::is_open() const { return fd_ >= 0; }

void MidiFileWriter::header(int format, int tracks, int division)
{
    if (header_written_) {
        console_printf("midi write warning: %s\n", "header written twice");
        return;
    }
    header_written_ = true;
    append(bytes_, "MThd");
    const std::size_t at = bytes_.size();
    // Written first, the header fills bytes 0 to 13: tag, length 6, then format, track count and
    // division in two bytes each. The count lands at 10 and 11, where close() overwrites it.
    bytes_.resize(at + 10);
    put32(bytes_, at, 6);
    bytes_[at + 4] = static_cast<std::uint8_t>(format >> 8);
    bytes_[at + 5] = static_cast<std::uint8_t>(format);
    bytes_[at + 6] = static_cast<std::uint8_t>(tracks >> 8);
    bytes_[at + 7] = static_cast<std::uint8_t>(tracks);
    bytes_[at + 8] = static_cast<std::uint8_t>(division >> 8);
    bytes_[at + 9] = static_cast<std::uint8_t>(division);
}

void MidiFileWriter::begin_track()
{
    if (in_track_)
        end_track();
    in_track_ = true;
    track_.clear();
    pending_delta_ = 0;
    track_time_ = 0;
    tempi_.clear();
    running_status_ = 0;
}

void MidiFileWriter::elapsed_time(long long ticks)
{
    if (ticks < 0) {
        console_printf("midi write warning: %s\n", "negative elapsed time ignored");
        return;
    }
    // Calls add up until the next event: 100 and then 50 give a delta of 150.
    pending_delta_ += static_cast<std::uint64_t>(ticks);
}

// A data byte must keep its top bit clear, or a reader would take it for a status byte.
std::uint8_t MidiFileWriter::data_byte(int value, const char* what)
{
    if (value < 0 || value > 127) {
        console_printf("midi write warning: %s %d out of range\n", what, value);
        return static_cast<std::uint8_t>(value < 0 ? 0 : 127);
    }
    return static_cast<std::uint8_t>(value);
}

namespace {

void append_delta(std::vector<std::uint8_t>& track, std::uint64_t delta)
{
    if (delta > kWarnDelta)
        console_printf("midi write warning: delta of %llu ticks\n", static_cast<unsigned long long>(delta));
    append_vlq(track, static_cast<std::uint32_t>(delta > kMaxDelta ? kMaxDelta : delta));
}

}   // namespace

// The tempo changes due by the time of the next event go first.
bool MidiFileWriter::write_delta()
{
    if (!in_track_) {
        console_printf("midi write warning: %s\n", "event outside a track ignored");
        return false;
    }
    // With the track at 0, 480 ticks pending and a tempo at 240, this writes delta 240, the tempo,
    // then delta 240 for the caller's event. Tempi after due stay in the list.
    const std::uint64_t due = track_time_ + pending_delta_;
    std::size_t written = 0;
    for (; written < tempi_.size() && tempi_[written].tick <= due; ++written) {
        const ScheduledTempo& t = tempi_[written];
        append_delta(track_, t.tick - track_time_);
        for (const std::uint8_t b :
             {std::uint8_t{0xFF}, std::uint8_t{0x51}, std::uint8_t{0x03},
              static_cast<std::uint8_t>(t.microseconds >> 16), static_cast<std::uint8_t>(t.microseconds >> 8),
              static_cast<std::uint8_t>(t.microseconds)})
            track_.push_back(b);
        // A meta event ends running status, so the next event must write its status byte again.
        running_status_ = 0;
        track_time_ = t.tick;
    }
    tempi_.erase(tempi_.begin(), tempi_.begin() + static_cast<std::ptrdiff_t>(written));
    append_delta(track_, due - track_time_);
    track_time_ = due;
    pending_delta_ = 0;
    return true;
}

// A negative data2 means the message has one data byte. A status equal to the last one is left
// out.
void MidiFileWriter::event(std::uint8_t status, int data1, int data2)
{
    if (!write_delta())
        return;
    if (status != running_status_)
        track_.push_back(status);
    running_status_ = status;
    const bool note = (status & 0xE0) == 0x80;
    track_.push_back(data_byte(data1, note ? "key" : "data"));
    if (data2 >= 0)
        track_.push_back(data_byte(data2, note ? "velocity" : "data"));
}

void MidiFileWriter::program_change(int channel, int program)
{
    event(static_cast<std::uint8_t>(0xC0 | (channel & 0x0F)), program, -1);
}

// A negative value becomes 0, since event() would otherwise drop the second data byte.
void MidiFileWriter::controller(int channel, int number, int value)
{
    event(static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)), number, std::max(value, 0));
}

// Only queues the change; tick counts from the track's start, unlike the deltas of elapsed_time().
void MidiFileWriter::tempo(long long tick, long long microseconds_per_quarter)
{
    if (!in_track_) {
        console_printf("midi write warning: %s\n", "tempo outside a track ignored");
        return;
    }
    if (microseconds_per_quarter < 1 || microseconds_per_quarter > 0xFFFFFF) {
        console_printf("midi write warning: tempo of %lld microseconds per quarter out of range\n",
                       microseconds_per_quarter);
        microseconds_per_quarter = std::clamp<long long>(microseconds_per_quarter, 1, 0xFFFFFF);
    }
    // A tick already passed is taken as now.
    const std::uint64_t at = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(tick, 0LL)), track_time_);
    // Equal ticks keep the order of the calls, so the last one takes effect.
    auto it = tempi_.begin();
    while (it != tempi_.end() && it->tick <= at)
        ++it;
    tempi_.insert(it, ScheduledTempo{at, static_cast<std::uint32_t>(microseconds_per_quarter)});
}

void MidiFileWriter::note_on(int channel, int key, int velocity)
{
    event(static_cast<std::uint8_t>(0x90 | (channel & 0x0F)), key, velocity);
}

// After a note-on, a note-on with velocity 0 means the same as a note-off and can share its status
// byte; the release velocity is then not written. Key 60 on at 100 and off 96 ticks later on
// channel 0 gives 00 90 3C 64 60 3C 00.
void MidiFileWriter::note_off(int channel, int key, int velocity)
{
    if ((running_status_ & 0xF0) == 0x90)
        event(static_cast<std::uint8_t>(0x90 | (channel & 0x0F)), key, 0);
    else
        event(static_cast<std::uint8_t>(0x80 | (channel & 0x0F)), key, velocity);
}

void MidiFileWriter::end_track()
{
    if (!in_track_)
        return;
    // Time left over becomes the delta of the end mark, so a closing rest is kept. This has to run
    // while in_track_ is still set.
    write_delta();
    tempi_.clear();   // beyond the end: nothing more sounds
    track_.push_back(0xFF);
    track_.push_back(0x2F);
    track_.push_back(0x00);
    append(bytes_, "MTrk");
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 4);
    put32(bytes_, at, static_cast<std::uint32_t>(track_.size()));
    bytes_.insert(bytes_.end(), track_.begin(), track_.end());
    track_.clear();
    in_track_ = false;
    running_status_ = 0;
    ++tracks_ended_;
}

// The first call does the work, and later calls, the destructor's included, return its result.
bool MidiFileWriter::close()
{
    if (closed_)
        return close_result_;
    closed_ = true;
    if (fd_ < 0)
        return close_result_ = false;
    end_track();
    if (header_written_) {
        // The tracks really ended replace the count given to header(), so end_track() must run
        // first.
        bytes_[10] = static_cast<std::uint8_t>(tracks_ended_ >> 8);
        bytes_[11] = static_cast<std::uint8_t>(tracks_ended_);
    }
    const char* what = nullptr;
    int error = 0;
    std::size_t done = 0;
    // write() may take only part of the bytes or be interrupted. A return of 0 counts as an I/O
    // error, so the loop cannot spin.
    while (done < bytes_.size()) {
        const ssize_t n = ::write(fd_, bytes_.data() + done, bytes_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            what = "cannot write";
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // EINVAL means the file does not support syncing, which is no failure.
    if (!what && ::fsync(fd_) != 0 && errno != EINVAL) {
        what = "cannot write";
        error = errno;
    }
    // The descriptor is closed after a failed write too, but the first error is the one reported.
    if (::close(fd_) != 0 && !what) {
        what = "cannot write";
        error = errno;
    }
    fd_ = -1;
    if (!what && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        what = "cannot replace";
        error = errno;
    }
    if (what) {
        write_error(target_, what, error);
        ::unlink(temporary_.c_str());
        return close_result_ = false;
    }
    return close_result_ = true;
}

}   // namespace lorv
