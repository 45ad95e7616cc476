#pragma once
// The application's only frame window: the menus of the three view modes,
// the twelve toolbars, the status bar, the zoom combo, the tempo edit with
// its spin control, and the host view with the sheet tabs as its client. It
// switches the view mode on kSwitchViewModeMessage and shows the palettes of
// a voice style on kShowPaletteBarsMessage.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "app/palettes.h"
#include "app/script_view.h"
#include "app/view_modes.h"
#include "platform/messages.h"

class CLorvApp;
class CLorvDoc;
class CLorvView;
class CNumEdit;
class CNumSpinCtrl;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

// The three child views of the host view, set once the client exists.
extern CCrystalEditView* ScriptEditorView;
extern QWidget* ScreenEditView;
extern QWidget* PageModeView;

class CMainFrame : public QMainWindow, public lorv::MessageTarget {
public:
    // Builds the client (host view with its tabs), status bar, toolbars,
    // controls and menus. The view mode stays 0 until the host view's initial
    // update activates the script tab.
    CMainFrame(CLorvApp& app, CLorvDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    void OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam) override;
    void OnSwitchViewMode(int mode);
    void OnShowPaletteBars(int style);
    // A menu, toolbar or popup command.
    void OnCommand(int command);
    // The drop-down arrow of a toolbar button.
    void OnToolbarDropDown(int command);
    // Enables and checks every command as its update rule says.
    void UpdateCommandUI();
    // The script was replaced (New, Open, the wizard, MIDI import) or
    // rewritten under the view (settings dialogs, printing): the screen-edit
    // or page view runs the engine again in its own mode and lays the score
    // out anew. new_score also puts caret, scroll and zoom back to the start;
    // otherwise they stay. Nothing in script mode.
    void ReenterViewMode(bool new_score);

    int view_mode() const { return view_mode_; }
    CLorvView* lorv_view() const { return view_; }
    QToolBar* toolbar(int resource_id) const;
    QAction* action(int command) const;
    int current_menu() const { return current_menu_; }
    QComboBox* zoom_combo() const { return zoom_combo_; }
    CNumEdit* tempo_edit() const { return tempo_edit_; }
    CNumSpinCtrl* tempo_spin() const { return tempo_spin_; }
    CToolbarPopup* palette_popup() const { return popup_.data(); }
    const PaletteFrameState& palette_state() const { return palette_; }
    bool tempo_factor_flag() const { return tempo_factor_flag_; }
    QLabel* status_pane(int id) const;

    // Commands the frame does not answer itself (the score views' commands)
    // go here; true when handled. Without a handler they are disabled.
    using CommandHandler = std::function<bool(int command)>;
    using CommandUpdate = std::function<bool(int command, bool& enabled, bool& checked)>;
    void set_command_handler(CommandHandler handler, CommandUpdate update = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    void OnCreateClient();
    void create_status_bar();
    void create_toolbars();
    void create_controls();
    void create_menus();
    void install_accelerators();
    void activate_previous_tab();
    QAction* make_action(int command);
    QToolBar* make_toolbar(int id, Qt::ToolBarAreas areas, int wrap = 0);
    void place_toolbar_after(QToolBar* bar, QToolBar* after);
    QToolButton* drop_down_button(int command);
    void set_menu(int menu_id);
    void show_toolbars(const std::vector<int>& shown);
    void show_palette(int source_toolbar, int button_command);
    void close_popup();
    void on_tempo_text(const QString& text);
    void update_title();
    void update_lock_panes(quint32 native_modifiers);
    bool script_mode_command(int command);
    int first_voice_style() const;

    CLorvApp& app_;
    CLorvDoc& doc_;
    CLorvView* view_ = nullptr;
    std::map<int, QToolBar*> toolbars_;
    std::map<int, QAction*> actions_;
    std::map<int, std::vector<QMenu*>> menus_;
    std::map<int, QLabel*> panes_;
    QMenu* recent_menu_ = nullptr;
    int current_menu_ = 0;
    QComboBox* zoom_combo_ = nullptr;
    CNumEdit* tempo_edit_ = nullptr;
    CNumSpinCtrl* tempo_spin_ = nullptr;
    QMenu* multi_page_menu_ = nullptr;
    QMenu* tempo_factor_menu_ = nullptr;
    int view_mode_ = 0;
    bool switching_ = false;
    bool command_ui_pending_ = false;   // an update after input is posted
    bool tempo_factor_flag_ = false;
    PaletteFrameState palette_;
    QPointer<CToolbarPopup> popup_;
    CommandHandler command_handler_;
    CommandUpdate command_update_;
    int doc_listener_ = -1;
};
