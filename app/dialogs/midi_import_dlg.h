#pragma once
// The MIDI import options dialog (template 202) and the import command that
// shows it. Key, meter and tempo are taken only when their box is checked;
// otherwise the converter guesses them.
#include <QDialog>
#include <map>

#include "midi/midi_import.h"
#include "ui/dialog_template.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class CLorvDoc;

class CMidiImportDlg : public QDialog {
public:
    enum : int {
        IDC_KEY = 1226,
        IDC_METER_NUM = 1227,
        IDC_METER_DEN = 1228,
        IDC_TEMPO = 1229,
        IDC_KEY_CHECK = 1230,
        IDC_METER_CHECK = 1231,
        IDC_TEMPO_CHECK = 1232,
        IDOK = 1,
        IDCANCEL = 2,
    };

    explicit CMidiImportDlg(QWidget* parent = nullptr);

    // The fields, in the template's order; set before exec, read after OK.
    int m_nKey = 6;
    int m_nMeterDen = 4;
    int m_nMeterNum = 4;
    int m_nTempo = 120;
    int m_bKey = 0;
    int m_bMeter = 0;
    int m_bTempo = 0;

    MidiImportOptions options() const;
    void set_options(const MidiImportOptions& options);

    // true: controls from the fields; false: fields from the controls, with
    // the range checks (a message, the focus on the edit, and false when one
    // fails).
    bool UpdateData(bool save_and_validate = true);
    void OnKeyCheck();
    void OnMeterCheck();
    void OnTempoCheck();
    // OK: takes the data and closes only when it is valid.
    void OnOK();

    QWidget* control(int id) const;
    int exec() override;

private:
    void OnInitDialog();
    DialogControls controls_;
};

// The import's steps through windows: the file dialog, the options dialog,
// the application's save question, a replace question, the document's open,
// and a message box for a failure.
MidiImportSteps midi_import_steps(CLorvDoc& doc, QWidget* parent);
// Command 32936: the whole import for the document.
void import_midi_file_command(CLorvDoc& doc);
