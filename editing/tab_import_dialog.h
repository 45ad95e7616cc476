#pragma once
// The tablature import dialog ("导入Tab Ascii"): the text (typed or read from
// a "*.tab" file) and the unit note length; on import it converts the text.
#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QPlainTextEdit;

class CTabImportDlg : public QDialog {
public:
    explicit CTabImportDlg(QWidget* parent = nullptr);

    int DefaultLength = 24;      // given to every converted symbol
    std::string ConvertedText;   // script text of the conversion
    int ConvertedCount = 0;      // symbols converted

    // The edit's text (Qt's own), and the combo entry (0 "1/2" .. 5 "1/64").
    void SetText(const QString& text);
    void SetUnitEntry(int entry);
    // Reads path into the edit; false (edit unchanged) when it cannot be read.
    bool LoadFile(const QString& path);
    void OnOpenFile();
    // Converts, then closes with OK.
    void OnOK();

private:
    QPlainTextEdit* edit_;
    QComboBox* unit_;
};

// The import command on the caret row's voice at the caret: the dialog runs
// modally (run_dialog replaces exec, for tests); on OK with symbols converted
// the text goes in after the symbol before the caret in one undo group.
// Returns 1 when the script changed (the caller then rebuilds the score from
// the script), 0 otherwise.
int OnImportTabAscii(const std::function<int(CTabImportDlg&)>& run_dialog = {});
