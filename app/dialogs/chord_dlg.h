#pragma once
// The modeless chord panel (template 131) of the score view: composes a chord
// from the dictionary's roots and types, picks one from the user library or
// takes clicks into its fret diagram, and asks its owner view (message 0x537)
// to put the current chord on the symbol at the caret. The owner answers a
// caret move with 0x538 after storing the chord there into current_shape.
#include <QDialog>
#include <map>
#include <optional>

#include "chords/chord_shape.h"
#include "chords/diagram_dc.h"
#include "platform/messages.h"
#include "ui/dialog_template.h"

class QListWidget;

constexpr unsigned kChordPanelInsert = 0x537;
constexpr unsigned kChordPanelRefresh = 0x538;

class CChordDlg : public QDialog, public lorv::MessageTarget {
public:
    enum : int {
        IDC_ROOTS = 1082,
        IDC_TYPES = 1084,
        IDC_SHARP = 1196,
        IDC_FLAT = 1197,
        IDC_DIAGRAM = 1028,
        IDC_BASE_FRET = 1006,
        IDC_USER_LIST = 1085,
        IDC_ADD = 1190,
        IDC_DELETE = 1191,
        IDC_UP = 1199,
        IDC_DOWN = 1200,
        IDC_NAME = 1189,
        IDC_SHOW_DIAGRAM = 1185,
        IDC_SHOW_FINGERS = 1181,
        IDC_FINGER_GROUP = 1198,
        IDC_FINGER1 = 1192,
        IDC_FINGER4 = 1195,
        IDC_CLEAR = 1080,
        IDC_INSERT = 1222,
        IDCANCEL = 2,
    };
    static constexpr int user_root = 12;

    explicit CChordDlg(lorv::MessageHandle owner = {}, QWidget* parent = nullptr);

    ChordShape current_shape{};
    int show_chord_diagram = 1;
    int finger_mode = 0;
    ChordDiagramOptions options{0, 1, 0, 1, 0, 0};
    int selected_finger = 1;
    int origin_x = 0, origin_y = 0;   // grid's bottom-left corner, client pixels
    QRect diagram_rect;

    // The diagram cell (string 0..5, row 0..4 where 0 is the band above the
    // grid) under a client point, for the grid placed at the origin.
    static std::optional<std::pair<int, int>> CellAt(int x, int y, int origin_x, int origin_y, float cell_width,
                                                     float cell_height);
    // Where the diagram goes and its cell sizes, from the dialog's layout.
    void PlaceDiagram();

    void OnInitDialog();
    void OnSelChangeRoot();
    void OnSelChangeType();
    void OnDiagramClick(int x, int y);
    void OnFingerRadio();
    void OnShowFingers();
    void OnClear();
    void OnVScroll(int code, int thumb);
    void OnAddUserChord();
    void OnSelChangeUserList();
    void OnDeleteUserChord();
    void OnMoveUserChordUp();
    void OnMoveUserChordDown();
    void OnChangeChordName();
    void OnSharpFlat();
    void OnInsert();
    void OnRefresh();
    void OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam) override;

    QWidget* control(int id) const;
    void set_owner(lorv::MessageHandle owner) { owner_ = owner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void compose();
    void select_user_root();
    void set_name_edit();
    void fill_roots();
    void show_finger_controls();
    QListWidget* list(int id) const;

    lorv::MessageHandle owner_;
    DialogControls controls_;
    bool filling_ = false;
};

// The score view's chord command (32878, screen editing): closes an open
// panel and opens a new one for the current score view, whose insert requests
// put the chord on the caret's symbol. Idempotent.
constexpr int chord_panel_command = 32878;
void register_chord_panel_command();
