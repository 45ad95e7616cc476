/*
 * Holds the score script in a text buffer and keeps the document's name, modified flag and on-disk
 * state in step with it through new, open, recover and save. An open or save first moves the text
 * and then records the path and file stamp, so that a later SetPathName with the same path keeps
 * what was learned about that file. The dialogs for score parameters and tracks work on the
 * engine's global tables: the tables are brought up to date with the text, copied into plain
 * fields, edited, copied back and written out as script lines. State changes reach the frame
 * through listeners, a replaced script through a single hook.
 */
#include "app/lorv_doc.h"

#include "app/old_document.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "midi/playback.h"
#include "notation/engine.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/format_file.h"
#include "notation/line_writers.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/symbol_writer.h"
#include "platform/app_settings.h"
#include "platform/console.h"
#include "platform/gbk.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// What the framework says about a document it cannot open, with the file
// and why.
QString open_failed_text(const QString& path)
{
    // The cause is looked up after the failure and tested from missing file to folder; a file that
    // exists and is no folder is reported as unreadable.
    const QFileInfo file(path);
    const QString why = !file.exists() ? QStringLiteral("文件不存在")
        : file.isDir()                 ? QStringLiteral("它是一个文件夹")
                                       : QStringLiteral("文件无法读取");
    return QStringLiteral("打开文档失败。\n“%1”:%2。").arg(QDir::toNativeSeparators(path), why);
}

// The line model of the last engine run holds the buffer's text line for line.
// Screen edits change both in step; a text edit in the script view, or no run
// since the document was loaded, leaves them apart.
bool model_mirrors_text(const CCrystalTextBuffer& buffer)
{
    // Equal line counts are required first, since the loop indexes both sides with the same n.
    const int lines = buffer.GetLineCount();
    if (static_cast<int>(ScriptLineList.size()) != lines)
        return false;
    for (int n = 0; n < lines; ++n) {
        // Tokens are joined without separators, so they must carry the blanks too: "M:" and "4/4"
        // join to "M:4/4", which does not match a line "M: 4/4".
        std::string joined;
        for (const ScriptToken& t : ScriptLineList[static_cast<std::size_t>(n)].tokens)
            joined += t.text;
        if (joined != std::string_view(buffer.GetLineChars(n), static_cast<std::size_t>(buffer.GetLineLength(n))))
            return false;
    }
    return true;
}

}   // namespace

// Going through SetModifiedFlag means that an edit made in the buffer also reaches the document's
// state listeners.
void CScriptTextBuffer::SetModified(bool modified) { owner_->SetModifiedFlag(modified); }
bool CScriptTextBuffer::IsModified() const { return owner_->IsModified(); }

std::vector<std::string> new_score_script(const NewScoreFields& f)
{
    std::vector<std::string> lines;
    lines.push_back("%LORV2");
    lines.push_back("T: " + (f.title.empty() ? std::string("Title") : f.title));
    // An empty field gives no line at all instead of a bare "C: ". With only an arranger "A"
    // filled in, the header runs "T: Title", "C: A", then the meter.
    auto optional = [&lines](const char* field, const std::string& text) {
        if (!text.empty())
            lines.push_back(field + text);
    };
    optional("T: ", f.subtitle);
    optional("C: ", f.arranger);
    optional("C: ", f.lyricist);
    optional("C: ", f.other_author);
    optional("S: ", f.source);
    lines.push_back("M: " + f.meter);
    optional("L: ", f.unit_length);
    lines.push_back("K: " + f.key);
    // Types other than 1 and 2 fall back to jianpu, so the voice line has a style for each value.
    const char* style = f.track_type == 1 ? "staff" : f.track_type == 2 ? "tab" : "jianpu";
    lines.push_back(std::string("V: 1 style=") + style);
    lines.push_back("[V: 1]");
    return lines;
}

ScoreParamFields score_params_from_tune(const TuneInfo& info)
{
    ScoreParamFields f;
    f.title = info.t[0];
    f.subtitle = info.t[1];
    // Only slots below composer_count are read. With a count of 2, the third box keeps its initial
    // value, whatever the record still holds there.
    for (int i = 0; i < 3; ++i)
        if (info.composer_count > i)
            f.composers[i] = info.c[i];
    f.source = info.s;
    f.meter = info.m;
    f.key = info.k;
    f.info = info.i;
    return f;
}

void apply_score_params(const ScoreParamFields& f, TuneInfo& info)
{
    constexpr std::size_t cap = tune_field_capacity;
    lorv::gbk_copy(info.t[0], cap, f.title);
    lorv::gbk_copy(info.t[1], cap, f.subtitle);
    lorv::gbk_copy(info.s, cap, f.source);
    lorv::gbk_copy(info.m, cap, f.meter);
    lorv::gbk_copy(info.k, cap, f.key);
    lorv::gbk_copy(info.i, cap, f.info);
    // Empty boxes are closed up: "A", "", "B" become c[0] = "A" and c[1] = "B" with a count of 2.
    // Entries above the new count are not erased, so readers must respect composer_count.
    int count = 0;
    for (const std::string& composer : f.composers)
        if (!composer.empty())
            lorv::gbk_copy(info.c[count++], cap, composer);
    info.composer_count = count;
}

std::vector<TrackInfo> tracks_from_voices()
{
    std::vector<TrackInfo> tracks;
    // The global count is limited before it is used as an index into voice_table; a negative count
    // gives no tracks.
    const int count = std::clamp(voice_count, 0, voice_capacity);
    for (int v = 0; v < count; ++v) {
        const VoiceRecord& voice = voice_table[v];
        tracks.push_back({voice.name, voice.short_name, voice.instrument, voice.volume, voice.play, voice.selected,
                          voice.shown_on_line});
    }
    return tracks;
}

void apply_tracks(const std::vector<TrackInfo>& tracks)
{
    // Tracks and voices are matched by position, so the list must keep the order
    // tracks_from_voices gave it. The shorter side sets the limit: with 5 voices and 3 tracks, the
    // last 2 voices stay as they were.
    const int count = std::min(std::clamp(voice_count, 0, voice_capacity), static_cast<int>(tracks.size()));
    for (int v = 0; v < count; ++v) {
        VoiceRecord& voice = voice_table[v];
        const TrackInfo& t = tracks[static_cast<std::size_t>(v)];
        lorv::gbk_copy(voice.name, sizeof voice.name, t.name);
        lorv::gbk_copy(voice.short_name, sizeof voice.short_name, t.short_name);
        voice.instrument = t.instrument;
        voice.volume = t.volume;
        voice.play = t.play;
        voice.selected = t.selected;
        voice.shown_on_line = t.shown_on_line;
    }
}

int render_quality_from_text(std::string_view text)
{
    // Only the first character counts: "2x" gives 2 and "31" gives 3. The empty test must come
    // first, because front() on an empty view is undefined.
    if (text.empty() || text.front() < '0' || text.front() > '3')
        return 0;
    return text.front() - '0';
}

CLorvDoc::CLorvDoc()
{
    render_quality_ = render_quality_from_text(lorv::profile_string("Lorv", "ANTIDEGREE", "0"));
    midi_player.SetDeviceIndex(static_cast<unsigned>(midi_device_));
}

CLorvDoc::~CLorvDoc()
{
    // The engine's globals may point at this buffer, which dies with the document. They are
    // cleared only when they still do, so a pointer to another buffer survives.
    if (ParseSourceBuffer == &m_xTextBuffer)
        ParseSourceBuffer = nullptr;
    if (ScriptEditBuffer == &m_xTextBuffer)
        ScriptEditBuffer = nullptr;
    if (tables_allocated)
        free_engine_tables();
}

void CLorvDoc::SetModifiedFlag(bool modified)
{
    // Setting the same value again is silent, so repeated edits of an already modified document do
    // not notify the listeners each time.
    if (modified_ == modified)
        return;
    modified_ = modified;
    notify_state();
}

void CLorvDoc::SetPathName(const QString& path)
{
    // Paths are kept absolute so that they compare reliably with opened_path_; an empty path stays
    // empty and marks an untitled document.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute != path_) {
        // A new name is one the user chose or opened: what the old name
        // carried no longer applies.
        recovered_from_.clear();
        if (absolute != opened_path_)
            not_a_score_ = false;
    }
    // After an open, path_ equals opened_path_ and the stamp taken while reading stays. A fresh
    // stamp here would hide a change made to the file between the read and this call.
    path_ = absolute;
    // The file just read keeps the state it was read in.
    if (path_ != opened_path_)
        disk_stamp_ = lorv::file_stamp(path_);
    notify_state();
}

QString CLorvDoc::suggested_save_path() const
{
    if (not_a_score_ && !path_.isEmpty()) {
        // A file "song.mid" is offered as "song.vqx" in the same folder. If the file itself is
        // "song.vqx", the offer becomes "song2.vqx", so the default never names the binary file.
        const QFileInfo file(path_);
        QString script = file.dir().filePath(file.completeBaseName() + QStringLiteral(".vqx"));
        if (QFileInfo(script).absoluteFilePath() == path_)
            script = file.dir().filePath(file.completeBaseName() + QStringLiteral("2.vqx"));
        return script;
    }
    if (!path_.isEmpty())
        return path_;
    if (!recovered_from_.isEmpty())
        return recovered_from_;
    return QStringLiteral("Lorv.vqx");
}

bool CLorvDoc::changed_on_disk() const
{
    if (path_.isEmpty())
        return false;
    // The stamp is compared with the one from the last read, save or renaming; a file that has
    // vanished fails the exists test and gives false.
    const lorv::FileStamp now = lorv::file_stamp(path_);
    return now.exists && now != disk_stamp_;
}

QString CLorvDoc::GetTitle() const
{
    if (!path_.isEmpty())
        return QFileInfo(path_).fileName();
    // Unsaved recovered work of a known file: named after the file Save offers,
    // and marked, since that file does not hold it.
    if (!recovered_from_.isEmpty())
        return QStringLiteral("%1(已恢复)").arg(QFileInfo(recovered_from_).fileName());
    return QStringLiteral("新文件");
}

int CLorvDoc::AddStateListener(std::function<void()> listener)
{
    // Ids start at 1 and are not reused after a removal, so a stale id cannot remove a later
    // listener.
    listeners_.emplace_back(next_listener_, std::move(listener));
    return next_listener_++;
}

void CLorvDoc::RemoveStateListener(int id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void CLorvDoc::notify_state()
{
    // Because the round runs over a copy, a listener removed during it is still called once more
    // if its turn had not come.
    const auto listeners = listeners_;   // a listener may remove itself
    for (const auto& entry : listeners)
        entry.second();
}

// For recovered work without a name, recovered_from_ is passed on, so a further recovery before
// the first save still knows the original file.
ScriptSnapshot CLorvDoc::snapshot() const
{
    // A copy of a file that is no score never leads back to that file.
    return {m_xTextBuffer.GetLines(), m_xTextBuffer.GetCRLFMode(),
            not_a_score_          ? QString()
                : path_.isEmpty() ? recovered_from_
                                  : path_};
}

void CLorvDoc::DeleteContents() { m_xTextBuffer.InitNew(m_xTextBuffer.GetCRLFMode()); }

bool CLorvDoc::OnNewDocument()
{
    // DeleteContents keeps the old line-end style, so the second InitNew below is what gives a new
    // document CR LF.
    DeleteContents();
    SetPathName(QString());
    SetModifiedFlag(false);

    m_xTextBuffer.InitNew(crlf_style::dos);
    reset_document_state(&m_xTextBuffer);
    // Only the first call skips the wizard. A wizard that returns no fields leaves the empty
    // document, and the call still succeeds.
    if (first_document_ == 0) {
        first_document_ = 1;
    } else if (const auto fields = app_prompts().new_score_wizard()) {
        std::string text;
        for (const std::string& line : new_score_script(*fields))
            text += line + "\r\n";
        m_xTextBuffer.InsertText(0, 0, text, text_action::paste);
    }
    // The hook comes last so that it sees the finished text, including the wizard's lines.
    if (contents_replaced_)
        contents_replaced_();
    return true;
}

bool CLorvDoc::OnOpenDocument(const QString& given_path)
{
    // Also when the open fails: the engine then runs again on the text kept.
    reset_document_state(&m_xTextBuffer);
    // The destructor calls the hook on every way out, the two failing returns included. On success
    // it runs after all the state below is set. It holds a reference, so it uses the hook in place
    // at the end of the open.
    struct Replaced {
        const std::function<void()>& hook;
        ~Replaced()
        {
            if (hook)
                hook();
        }
    } replaced{contents_replaced_};

    QString path = given_path;
    const OldDocumentResult old = convert_old_document(given_path);
    if (old.kind == OldDocumentResult::failed) {
        // Opened as text, the binary would be destroyed by the next Save.
        app_prompts().message(open_failed_text(given_path), MessageKind::warning);
        return false;
    }
    // From here on path is the converted script, so the load, the stamp and opened_path_ all refer
    // to it and not to the old binary.
    if (old.kind == OldDocumentResult::converted)
        path = old.script_path;

    // The file is read completely before the buffer changes, so a failed
    // read keeps the previous text.
    LoadedFile found;
    if (!load_document_file(m_xTextBuffer, path, &found)) {
        app_prompts().message(open_failed_text(path), MessageKind::warning);
        return false;
    }
    // Flags and paths change only once the load has succeeded; until then the previous document's
    // state stays. path_ is not set here: the caller does that with SetPathName, which relies on
    // opened_path_ being set already.
    SetModifiedFlag(false);
    opened_path_ = QFileInfo(path).absoluteFilePath();
    recovered_from_.clear();
    not_a_score_ = found.has_nul;
    disk_stamp_ = found.stamp;
    if (not_a_score_) {
        m_xTextBuffer.SetReadOnly(true);
        app_prompts().message(QStringLiteral("“%1”含有二进制数据(NUL 字节),不是曲谱文件。\n"
                                             "它已以只读方式打开;保存时只能用“另存为”存成新文件,原文件不会被改写。")
                                  .arg(QFileInfo(path).fileName()),
                              MessageKind::warning);
    }
    script_line_cursor = 0;
    return true;
}

bool CLorvDoc::OpenRecovered(const QString& autosave_path, const QString& origin)
{
    // The open clears the modified flag and recovered_from_, and SetPathName can clear the latter
    // again, so both are set after those calls. Raising the flag last also notifies the listeners
    // once the origin is in place, so they can fetch the marked title.
    if (!OnOpenDocument(autosave_path))
        return false;
    // The recovered work exists nowhere but in the autosave copy, which the
    // next cycle overwrites: it stays untitled and asks to be saved.
    SetPathName(QString());
    opened_path_.clear();
    recovered_from_ = origin.isEmpty() ? QString() : QFileInfo(origin).absoluteFilePath();
    SetModifiedFlag(true);
    return true;
}

bool CLorvDoc::OnSaveDocument(const QString& path)
{
    // On failure nothing below runs, so the stamp and the not-a-score mark still describe the
    // earlier file.
    if (!save_document_file(m_xTextBuffer, path))
        return false;
    // The file now holds this text: a script, in the state just written.
    opened_path_ = QFileInfo(path).absoluteFilePath();
    // Without the new stamp, changed_on_disk would take the document's own save for a foreign
    // change.
    disk_stamp_ = lorv::file_stamp(opened_path_);
    not_a_score_ = false;
    return true;
}

void CLorvDoc::set_render_quality(int quality)
{
    // Clamping (9 becomes 3, -1 becomes 0) keeps the stored text to one digit that
    // render_quality_from_text reads back unchanged.
    render_quality_ = std::clamp(quality, 0, 3);
    lorv::write_profile_string("Lorv", "ANTIDEGREE", std::to_string(render_quality_));
}

void CLorvDoc::OnReadOnly()
{
    const bool now = !m_xTextBuffer.GetReadOnly();
    m_xTextBuffer.SetReadOnly(now);
    if (now)
        app_prompts().message(QStringLiteral("Document now read-only!"), MessageKind::plain);
}

bool CLorvDoc::RefreshScoreModel()
{
    // A match line for line saves an engine run; otherwise the tables are rebuilt from the buffer.
    if (model_mirrors_text(m_xTextBuffer))
        return true;
    return run_script(m_xTextBuffer) == script_run_ok;
}

void CLorvDoc::OnScoreParameters()
{
    // The dialog shows, and its OK rewrites, the text as it stands.
    if (!RefreshScoreModel())
        return;
    // The dialog edits a copy, so cancelling leaves tune_info alone. On OK the record is updated
    // first, because the header lines are written from it.
    ScoreParamFields fields = score_params_from_tune(tune_info);
    if (!app_prompts().score_parameters(fields))
        return;
    apply_score_params(fields, tune_info);
    WriteHeaderLines(tune_info);
}

void CLorvDoc::OnTrackSettings()
{
    if (!RefreshScoreModel())
        return;
    std::vector<TrackInfo> tracks = tracks_from_voices();
    if (!app_prompts().track_settings(tracks))
        return;
    // The voice table must hold the new settings before WriteVoiceLines, which is handed no tracks
    // of its own.
    apply_tracks(tracks);
    WriteVoiceLines();
}

void CLorvDoc::OnDisplayParameters()
{
    int quality = render_quality_;
    // The prompt is passed only the quality; the format is read from current_format afterwards.
    // The old line-breaking setting therefore has to be remembered before the dialog opens.
    const int continueall = current_format.continueall;
    if (!app_prompts().display_parameters(quality))
        return;
    set_render_quality(quality);
    // Only OK makes the new format the one the next runs start from.
    script_format = current_format;
    saved_format = current_format;
    RequestRedraw(RedrawRequest::layout);
    print_format(current_format);
    // Line breaking changed: the text's lines are laid out anew.
    if (current_format.continueall != continueall)
        run_script(m_xTextBuffer);
}

void CLorvDoc::OnMidiDevice()
{
    int device = midi_device_;
    // A negative index counts as no choice; cast to unsigned for the player, -1 would become a
    // huge device number.
    if (!app_prompts().midi_device(device) || device < 0)
        return;
    midi_device_ = device;
    lorv::write_profile_string("MIDISECTION", "MIDIPORT", std::to_string(device));
    midi_player.SetDeviceIndex(static_cast<unsigned>(device));
}

void CLorvDoc::OnStudioInfo() { app_prompts().studio_info(); }

void CLorvDoc::OnHelp()
{
    app_prompts().message(QStringLiteral("帮助请参见安装目录生成的 “help.doc” 和 网站上的“faq.doc” 两个Word文件。"),
                          MessageKind::information);
}
