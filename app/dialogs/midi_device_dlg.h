#pragma once
// The MIDI output device chooser (template 172): the devices the system
// reports, by index, in a drop-down list whose position is the device number.
#include <QDialog>

class QComboBox;
class QLabel;
class CIconButton;

class CMidiDeviceDlg : public QDialog {
public:
    enum : int { IDC_DEVICE = 1162, IDC_STALE_NOTE = 1163, IDOK = 1, IDCANCEL = 2 };

    explicit CMidiDeviceDlg(QWidget* parent = nullptr);

    // Set before exec, read after OK. With no device the list stays empty
    // and the index keeps its preset value. A preset that names no device
    // listed (a port that has gone) selects the first device, which OK then
    // returns, and a note under the list says so.
    int m_nDevice = 0;

    void OnInitDialog();
    void OnSelChangeDevice();
    QWidget* control(int id) const;
    int exec() override;

private:
    QComboBox* list_ = nullptr;
    QLabel* stale_note_ = nullptr;
    CIconButton* ok_ = nullptr;
    CIconButton* cancel_ = nullptr;
};

// The chooser for the document's device command: true and the chosen index
// after OK.
bool choose_midi_device(QWidget* parent, int& device);
