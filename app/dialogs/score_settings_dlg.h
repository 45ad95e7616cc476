#pragma once
// The score-parameters dialog (template 2002), the track-settings dialog
// (template 116) and the General MIDI instrument chooser it opens (template
// 138). Texts are GBK in the members, converted at the controls.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "app/app_prompts.h"
#include "ui/dialog_template.h"

class QTreeWidget;

// Names of the 16 instrument families and the 128 programs (UTF-8).
extern const char* const GmFamilyNames[16];
extern const char* const GmInstrumentNames[128];

class CScoreParamDlg : public QDialog {
public:
    enum : int {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_TITLE = 1003,
        IDC_SUBTITLE = 1018,
        IDC_ARRANGER = 999,
        IDC_LYRICIST = 1024,
        IDC_OTHER = 1026,
        IDC_SOURCE = 1030,
        IDC_METER = 1033,
        IDC_KEY = 1041,
        IDC_REMARK = 1048
    };
    explicit CScoreParamDlg(QWidget* parent = nullptr);
    ScoreParamFields fields;   // each text at most 300 bytes
    void OnInitDialog();       // fields into the edits
    void DoDataExchange();     // the edits into fields, cut to 300 bytes
    QWidget* control(int id) const;

private:
    DialogControls controls_;
};

class CInstrumentDlg : public QDialog {
public:
    enum : int { IDOK = 1, IDCANCEL = 2, IDC_TREE = 1086 };
    explicit CInstrumentDlg(QWidget* parent = nullptr);
    int program = 1;   // 128 when a family is selected
    void OnInitDialog();
    void OnSelChangedTree();
    QWidget* control(int id) const;
    QTreeWidget* tree() const { return tree_; }

private:
    QTreeWidget* tree_ = nullptr;
    DialogControls controls_;
};

class CTrackDlg : public QDialog {
public:
    enum : int {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_TREE = 990,
        IDC_NAME = 1189,
        IDC_REMARK = 1031,
        IDC_INSTRUMENT = 1027,
        IDC_VOLUME = 1044,
        IDC_PLAY = 1053,
        IDC_EDIT = 1057,
        IDC_PRINT = 1061,
        IDC_APPLY = 1073,
        IDC_CLEF = 981
    };
    explicit CTrackDlg(QWidget* owner = nullptr);
    std::vector<TrackInfo> tracks;
    void OnInitDialog();
    void OnSelChangedTree();
    void OnApply();
    void OnInstrument();
    // OK keeps what the shown track's fields say, as Apply would.
    void accept() override;
    // The chooser's answer for the selected track (below 128 stored at once).
    void ChooseInstrument(int program);
    void select_track(int index);
    QWidget* control(int id) const;
    QTreeWidget* tree() const { return tree_; }

private:
    int selected() const;
    QTreeWidget* tree_ = nullptr;
    DialogControls controls_;
};

// The window-based prompts of the score-parameters and track-settings
// commands: true on OK, the fields or tracks updated.
bool run_score_parameters(ScoreParamFields& fields, QWidget* parent = nullptr);
bool run_track_settings(std::vector<TrackInfo>& tracks, QWidget* parent = nullptr);
