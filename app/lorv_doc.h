#pragma once
// The application's single document: it owns the score script in a text
// buffer (the master copy of the score), creates, opens and saves score
// documents (".vqx") and carries the document-level commands. Runs on the UI
// thread only; the autosave worker gets copies through snapshot().
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_prompts.h"
#include "app/document_file.h"
#include "platform/text_buffer.h"

class CLorvDoc;

// The script buffer. It keeps no modified flag of its own: the document's
// flag is the only one.
class CScriptTextBuffer : public CCrystalTextBuffer {
public:
    explicit CScriptTextBuffer(CLorvDoc* owner) : owner_(owner) {}
    void SetModified(bool modified = true) override;
    bool IsModified() const override;

private:
    CLorvDoc* owner_;
};

// The lines the new-score wizard's fields give, without line ends.
std::vector<std::string> new_score_script(const NewScoreFields& fields);

// Score-parameter fields from the header record and back; texts are cut to
// the record's 300 bytes on a character boundary, the non-empty composer
// boxes fill the composers from the first on.
ScoreParamFields score_params_from_tune(const struct TuneInfo& info);
void apply_score_params(const ScoreParamFields& fields, struct TuneInfo& info);
// Track settings from the voice table and back (names cut to their fields).
std::vector<TrackInfo> tracks_from_voices();
void apply_tracks(const std::vector<TrackInfo>& tracks);

// Render quality from the ANTIDEGREE text: its first character as a digit
// 0..3; anything else (empty, a letter, 7) gives 0.
int render_quality_from_text(std::string_view text);

class CLorvDoc {
public:
    CLorvDoc();
    ~CLorvDoc();
    CLorvDoc(const CLorvDoc&) = delete;
    CLorvDoc& operator=(const CLorvDoc&) = delete;

    CScriptTextBuffer& GetTextBuffer() { return m_xTextBuffer; }
    const CScriptTextBuffer& GetTextBuffer() const { return m_xTextBuffer; }

    // The start-up call makes an empty CR LF document; later calls run the
    // new-score wizard. Always true.
    bool OnNewDocument();
    // Resets the engine state, converts an old binary document first (and
    // refuses one that fails to convert), then loads. A file that cannot be
    // read shows the framework's message and keeps the previous text.
    bool OnOpenDocument(const QString& path);
    // Atomic save in the buffer's own line-end style; on failure the file is
    // untouched and the document stays modified.
    bool OnSaveDocument(const QString& path);
    // Opens the autosave copy after an unclean exit as an untitled document
    // that is modified, so closing asks to save it. origin: the document the
    // copy was made of (empty: unknown or untitled), offered by the first save.
    bool OpenRecovered(const QString& autosave_path, const QString& origin = {});
    // Empties the script to one empty line (the views index line 0, so the
    // buffer never has no lines) and drops the undo history.
    void DeleteContents();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true);
    const QString& GetPathName() const { return path_; }
    // The file the last successful open read: the converted script when an
    // old document was opened, so Save never writes text over the binary.
    const QString& opened_path() const { return opened_path_; }
    void SetPathName(const QString& path);
    // The file's name; for recovered work not yet saved, the name of the file
    // it was made of with "(已恢复)"; else "新文件" for an untitled document.
    QString GetTitle() const;

    // The opened file held NUL bytes: it is no script, opens read-only, and
    // only a save under a name the user chooses writes the text.
    bool not_a_score() const { return not_a_score_; }
    // The name Save As offers: the document's file, the file a recovered
    // copy was made of, a script name beside a file that is no score, or
    // "Lorv.vqx".
    QString suggested_save_path() const;
    // The document's file was replaced or changed on disk since this
    // document read or wrote it (a file that is gone counts as unchanged:
    // nothing of it can be lost).
    bool changed_on_disk() const;

    // Called after the title, path or modified flag changed.
    int AddStateListener(std::function<void()> listener);
    void RemoveStateListener(int id);
    // Called when New or Open has replaced the script (a failed open too,
    // since it starts the engine afresh): the frame shows the score again in
    // its view mode. One hook; an empty function removes it.
    void SetContentsReplacedHook(std::function<void()> hook) { contents_replaced_ = std::move(hook); }

    // A copy of the lines and line-end style, for the autosave worker.
    ScriptSnapshot snapshot() const;

    int render_quality() const { return render_quality_; }
    void set_render_quality(int quality);
    int midi_device() const { return midi_device_; }
    bool first_document_done() const { return first_document_ != 0; }

    // Runs the engine over the script unless the score tables already are
    // what its text gives (the line model of the last run mirrors the buffer).
    // False when the run failed (its message is on the console).
    bool RefreshScoreModel();

    // Commands. The score-parameters and track-settings dialogs work on the
    // score the current text gives.
    void OnReadOnly();
    bool OnUpdateReadOnly() const { return m_xTextBuffer.GetReadOnly(); }
    void OnScoreParameters();
    void OnTrackSettings();
    void OnDisplayParameters();
    void OnMidiDevice();
    void OnStudioInfo();
    void OnHelp();

private:
    void notify_state();

    int first_document_ = 0;
    CScriptTextBuffer m_xTextBuffer{this};
    int midi_device_ = 0;
    int render_quality_ = 0;
    bool modified_ = false;
    QString path_;
    QString opened_path_;
    QString recovered_from_;
    bool not_a_score_ = false;
    lorv::FileStamp disk_stamp_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    std::function<void()> contents_replaced_;
    int next_listener_ = 1;
};
