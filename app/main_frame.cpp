/*
 * Builds the main window around the tabbed host view and routes its commands. Menus, toolbars and
 * shortcuts share one action per command; OnCommand offers a command to the edit palettes, then to
 * the frame's own cases, then to the script view or the command handler. A tab change arrives as a
 * message, and OnSwitchViewMode carries out a plan that exchanges menus and bars and prepares the
 * engine's shared tables. view_mode_ decides who gets a command, and UpdateCommandUI recomputes
 * the actions' states. Creation order matters, because later steps look up widgets made by earlier
 * ones.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/dialogs/chord_dlg.h"
#include "app/dialogs/midi_import_dlg.h"
#include "app/dialogs/ringtone_dlg.h"
#include "app/frame_commands.h"
#include "app/lorv_app.h"
#include "app/lorv_doc.h"
#include "app/lorv_view.h"
#include "app/script_view.h"
#include "app/sheet_tab_bar.h"
#include "app/toolbar_icons.h"
#include "app/view_messages.h"
#include "editing/edit_ops.h"
#include "editing/score_commands.h"
#include "editing/score_input.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "editing/text_entry_popup.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "midi/playback.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/gbk.h"
#include "render/geometry.h"
#include "ui/num_edit.h"
#include "ui/num_spin_ctrl.h"

// Plain pointers that own nothing; the views belong to the host view. OnCreateClient sets them and
// the destructor clears them before the views are destroyed.
CCrystalEditView* ScriptEditorView = nullptr;
QWidget* ScreenEditView = nullptr;
QWidget* PageModeView = nullptr;

namespace {

// Pane identifiers of the status bar after the message pane.
constexpr int pane_position = 37130, pane_overwrite = 59140, pane_read_only = 37128;
constexpr int pane_caps = 59137, pane_num = 59138, pane_scroll = 59139;

// The main toolbars and palettes that a mode switch shows or hides.
constexpr int switched_toolbars[] = {120, 128, 156, 125, 118, 127, 141, 143, 154};

// A toolbar button with a drop-down arrow: a press on the arrow asks for the
// drop-down, a press elsewhere is the button's own command.
class DropDownButton : public QToolButton {
public:
    DropDownButton(std::function<void()> drop_down, QWidget* parent)
        : QToolButton(parent), drop_down_(std::move(drop_down))
    {
        setPopupMode(QToolButton::MenuButtonPopup);
        setMenu(&placeholder_);   // draws the arrow; never shown
    }

protected:
    // Asks the style where it draws the arrow and compares the click with that. A press there
    // returns without calling the base class, which would otherwise open the empty placeholder
    // menu.
    void mousePressEvent(QMouseEvent* event) override
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
        if (event->button() == Qt::LeftButton && arrow.contains(event->position().toPoint())) {
            if (drop_down_)
                drop_down_();
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    std::function<void()> drop_down_;
    QMenu placeholder_;
};

bool is_score_view_edit_command(int c)
{
    return c == cmd::edit_undo || c == cmd::edit_redo || c == cmd::edit_cut || c == cmd::edit_copy ||
        c == cmd::edit_paste;
}

}   // namespace

// OnCreate comes first because set_menu and show_toolbars look up what it has built. The listeners
// are set after that, so their callbacks do not meet a half-built frame. The host view's
// OnInitialUpdate is handed to the application to run later.
CMainFrame::CMainFrame(CLorvApp& app, CLorvDoc& doc, QWidget* parent) : QMainWindow(parent), app_(app), doc_(doc)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(application_icon());
    resize(1000, 720);
    OnCreate();
    set_menu(script_menu_id);
    show_toolbars({toolbar_id::script_main});
    // Installed on the application, not on this window, so that the lock-key panes follow keys
    // typed in other widgets too.
    qApp->installEventFilter(this);
    doc_listener_ = doc_.AddStateListener([this] {
        update_title();
        UpdateCommandUI();
    });
    app_.SetInitialUpdate([this] { view_->OnInitialUpdate(); });
    doc_.SetContentsReplacedHook([this] { ReenterViewMode(true); });

    update_title();
    UpdateCommandUI();
}

// The document's callbacks hold this frame's address, so they are taken back before the members
// go. The event filter goes first for the same reason: it writes to the status panes and must not
// run while the child widgets are being destroyed. A negative doc_listener_ means that there is
// none to remove.
CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    if (doc_listener_ >= 0)
        doc_.RemoveStateListener(doc_listener_);
    doc_.SetContentsReplacedHook({});
    close_popup();
    ScriptEditorView = nullptr;
    ScreenEditView = nullptr;
    PageModeView = nullptr;
}

// ---- creation ----------------------------------------------------------------------------

// The client first (the host view with its tabs and views), then the status
// bar, the toolbars with their controls, and the menus of the three modes.
void CMainFrame::OnCreate()
{
    OnCreateClient();
    create_status_bar();
    create_toolbars();
    create_controls();
    create_menus();
}

// Makes the host view, registers the score views' commands and gives the host two factories for
// the views. The services are callbacks, so a score view reads the document's or the frame's
// current value at the time it asks.
void CMainFrame::OnCreateClient()
{
    view_ = new CLorvView(LorvViewDocument::from_document(doc_), this);
    // Keys, mouse tools and editing commands of the score views.
    register_score_input();
    // The ring-tone generator on the score views' tools menu and toolbar.
    register_ring_tone_command();
    // The chord panel of screen editing.
    register_chord_panel_command();
    // The keyboard popup of the score views; the application passes it the
    // keys while it is open.
    register_text_entry_popup();
    score_input_services().popup_changed = [](QWidget* popup) {
        if (CLorvApp* app = CLorvApp::instance())
            app->SetKeyboardPopup(popup);
    };
    // The two score tabs are score views (CNotarionView) over the document.
    CNotarionView::Services services;
    services.render_quality = [this] { return doc_.render_quality(); };
    services.midi_device = [this] { return doc_.midi_device(); };
    services.host_scroll_bar = [this] { return view_ ? view_->GetSharedScrollBar() : nullptr; };
    // Gives the column first and the line second, the reverse of the order in which
    // OnSwitchViewMode builds a text_position. Without a script view the caret counts as being at
    // 0, 0.
    services.script_caret_position = [this]() -> std::pair<int, int> {
        CCrystalEditView* script = view_ ? view_->script_view() : nullptr;
        if (!script)
            return {0, 0};
        const text_position at = script->GetCursorPos();
        return {at.ch, at.line};
    };
    services.set_zoom_combo_entry = [this](int entry) {
        if (zoom_combo_) {
            // Shows the entry without emitting signals, so a zoom set by the view itself is not
            // reported as a change made in the box.
            const QSignalBlocker quiet(zoom_combo_);
            zoom_combo_->setCurrentIndex(entry);
        }
    };
    view_->CreateClient(
        [services](QWidget* parent) -> QWidget* {
            return new CNotarionView(CNotarionView::Role::screen_edit, services, parent);
        },
        [services](QWidget* parent) -> QWidget* {
            return new CNotarionView(CNotarionView::Role::page_view, services, parent);
        });
    // Looks the view up by the mode at the time of the call, so the handlers below keep working
    // across switches. In script mode it gives null and they report the command as not theirs.
    auto shown_score_view = [this]() -> CNotarionView* {
        QWidget* shown = view_mode_ == view_mode_screen_edit ? view_->screen_edit_view()
            : view_mode_ == view_mode_page                   ? view_->page_view()
                                                             : nullptr;
        return dynamic_cast<CNotarionView*>(shown);
    };
    set_command_handler(
        [shown_score_view](int command) {
            CNotarionView* score = shown_score_view();
            return score && score->OnCommand(command);
        },
        [shown_score_view](int command, bool& enabled, bool& checked) {
            CNotarionView* score = shown_score_view();
            return score && score->OnCommandUpdate(command, enabled, checked);
        });
    // The frame is made known after the views exist, so nothing the host sends while creating them
    // can start a mode switch.
    view_->set_main_frame(handle());
    // The host asks the frame for the mode, so a switch that the frame did not carry out leaves
    // the old answer.
    view_->set_view_mode_query([this] { return view_mode_; });
    setCentralWidget(view_);
    ScriptEditorView = view_->script_view();
    ScreenEditView = view_->screen_edit_view();
    PageModeView = view_->page_view();
}

// The panes are kept by id in panes_, where the script view's listener and the lock-key code find
// them. The script view has to exist already, as the listener is attached here.
void CMainFrame::create_status_bar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("status_bar"));
    // clang-format off
    const std::pair<int, const char*> panes[] = {
        {pane_position, "============"}, {pane_overwrite, "OVR"}, {pane_read_only, "Read"},
        {pane_caps, "CAP"}, {pane_num, "NUM"}, {pane_scroll, "SCRL"}};
    // clang-format on
    for (const auto& [id, template_text] : panes) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("pane_%1").arg(id));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // At least as wide as the sample text plus 8 pixels, so the bar does not shift when a
        // short text is set or cleared.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(template_text)) + 8);
        bar->addPermanentWidget(label);
        panes_[id] = label;
    }
    bar->showMessage(QString::fromUtf8("就绪"));
    if (CCrystalEditView* script = view_->script_view())
        script->set_status_listener([this](int line, int column, bool overwrite, bool read_only) {
            panes_[pane_position]->setText(QString::fromUtf8("行 %1, 列 %2").arg(line).arg(column));
            panes_[pane_overwrite]->setText(overwrite ? QStringLiteral("OVR") : QString());
            panes_[pane_read_only]->setText(read_only ? QStringLiteral("Read") : QString());
        });
}

// Creates the action on first request and returns the same one afterwards. Sharing it keeps the
// icon, check mark and enabled state equal in menus and toolbars, and UpdateCommandUI can reach
// them through actions_.
QAction* CMainFrame::make_action(int command)
{
    auto it = actions_.find(command);
    if (it != actions_.end())
        return it->second;
    // A key after a tab is shown in menus as the key hint.
    auto* action = new QAction(command_icon(command), command_text(command), this);
    action->setToolTip(command_tip(command));
    action->setStatusTip(command_tip(command));
    action->setData(command);
    bool handled = false;
    // Called here for handled alone: a command that the palettes know gets a check mark.
    palette_command_checked(EditToolState, palette_, command, handled);
    if (handled || command == cmd::read_only || command == cmd::view_toolbar || command == cmd::view_status_bar ||
        command == cmd::script_overwrite || command == cmd::script_read_only || command == cmd::magnifier ||
        (command >= palette_cmd::tool_select && command <= palette_cmd::tool_lyrics))
        action->setCheckable(true);
    // Qt flips the mark of a checkable action by itself when it is triggered; the UpdateCommandUI
    // call that follows the command sets it to the real state.
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    actions_[command] = action;
    return action;
}

// Makes and registers a bar but does not dock it; the order of the later addToolBar calls decides
// the layout. A wrap of 0 gives an ordinary bar.
QToolBar* CMainFrame::make_toolbar(int id, Qt::ToolBarAreas areas, int wrap)
{
    QToolBar* bar = wrap > 0 ? new CToolBarFixed(toolbar_title(id), wrap, this) : new QToolBar(toolbar_title(id), this);
    bar->setObjectName(QStringLiteral("toolbar_%1").arg(id));
    bar->setIconSize(QSize(toolbar_image_width, toolbar_image_height));
    bar->setAllowedAreas(areas);
    toolbars_[id] = bar;
    return bar;
}

// The main part of the button triggers the shared action and the arrow calls OnToolbarDropDown.
// The drop-down code finds the button by its object name, so the name must keep this form.
QToolButton* CMainFrame::drop_down_button(int command)
{
    auto* button = new DropDownButton([this, command] { OnToolbarDropDown(command); }, this);
    button->setDefaultAction(make_action(command));
    button->setAutoRaise(true);
    button->setIconSize(QSize(toolbar_image_width, toolbar_image_height));
    button->setObjectName(QStringLiteral("button_%1").arg(command));
    return button;
}

void CMainFrame::place_toolbar_after(QToolBar* bar, QToolBar* after)
{
    // Same row: added to the top area right after the other without a break.
    addToolBar(toolBarArea(after), bar);
}

// Makes the bars, fills them from their command lists and docks them in the order in which they
// are to appear. Rows from the top: 120, 128, 156 and 125; then 127; then 118, 143 and 154; then
// 141.
void CMainFrame::create_toolbars()
{
    const std::vector<int> drop_downs = {32963, 32890, 32789, 32915, 32916};
    // A command of 0 is a separator. For a control, a separator tagged with the command marks the
    // place, and create_controls swaps it for the widget.
    auto fill = [&](QToolBar* bar, int id) {
        for (int command : toolbar_buttons(id)) {
            if (command == 0) {
                bar->addSeparator();
            } else if (command == cmd::zoom_combo || command == cmd::tempo_edit || command == cmd::tempo_spin) {
                // Replaced by the controls below.
                QAction* place = bar->addSeparator();
                place->setData(command);
            } else if (std::find(drop_downs.begin(), drop_downs.end(), command) != drop_downs.end()) {
                bar->addWidget(drop_down_button(command));
            } else {
                bar->addAction(make_action(command));
            }
        }
    };
    const Qt::ToolBarAreas any = Qt::AllToolBarAreas;
    for (int id : {120, 128, 156}) {
        QToolBar* bar = make_toolbar(id, any);
        fill(bar, id);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    {
        QToolBar* bar = make_toolbar(125, Qt::TopToolBarArea);
        bar->setMovable(false);
        fill(bar, 125);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    // The hidden image sources of the drop-down palettes.
    for (int id : {112, 122, 129}) {
        // show_palette reads icons and tips from these bars' actions, so they have to be filled
        // although they are not docked.
        QToolBar* bar = make_toolbar(id, Qt::NoToolBarArea);
        for (int command : toolbar_buttons(id))
            bar->addAction(make_action(command));
        bar->hide();
    }
    // A break starts a new row; without it the palettes would join the row of the main bars.
    addToolBarBreak(Qt::TopToolBarArea);
    // The palettes each dock on a row of their own at the top; the chord and
    // guitar bars follow the staff palette on its row.
    for (int id : {127, 118, 141}) {
        QToolBar* bar = make_toolbar(id, Qt::TopToolBarArea, 2);
        fill(bar, id);
    }
    addToolBar(Qt::TopToolBarArea, toolbars_[127]);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolbars_[118]);
    QToolBar* chords = make_toolbar(143, Qt::TopToolBarArea);
    fill(chords, 143);
    place_toolbar_after(chords, toolbars_[118]);
    QToolBar* guitar = make_toolbar(154, Qt::TopToolBarArea);
    fill(guitar, 154);
    place_toolbar_after(guitar, chords);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolbars_[141]);
}

// Puts the zoom box and the two tempo controls in the toolbars and connects them. Must follow
// create_toolbars, whose marked separators it replaces.
void CMainFrame::create_controls()
{
    QFont control_font(QString::fromUtf8("宋体"));
    control_font.setStyleHint(QFont::SansSerif);
    control_font.setPixelSize(14);
    control_font.setWeight(QFont::Normal);

    // Finds the separator that carries the command, inserts the widget before it and then removes
    // it; inserting first keeps the position. An ordinary separator has no data, which reads as 0
    // and does not match.
    auto replace = [](QToolBar* bar, int command, QWidget* widget) {
        for (QAction* a : bar->actions())
            if (a->isSeparator() && a->data().toInt() == command) {
                QAction* placed = bar->insertWidget(a, widget);
                placed->setData(command);
                bar->removeAction(a);
                return;
            }
    };

    zoom_combo_ = new QComboBox(this);
    zoom_combo_->setObjectName(QStringLiteral("control_%1").arg(cmd::zoom_combo));
    // The order is fixed: the index goes to OnZoomComboChanged and comes back through
    // set_zoom_combo_entry. Counting from 0, entry 3 is 100%, the one that the mode switch
    // selects.
    for (const char* item : {"500%", "200%", "150%", "100%", "75%", "50%", "20%", "10%", "页面宽度", "页面高度"})
        zoom_combo_->addItem(QString::fromUtf8(item));
    zoom_combo_->setCurrentIndex(3);
    zoom_combo_->setFixedWidth(75);
    zoom_combo_->setMaxVisibleItems(10);
    zoom_combo_->setFont(control_font);
    replace(toolbars_[156], cmd::zoom_combo, zoom_combo_);
    // activated comes from a choice by the user, not from setCurrentIndex, so resetting the box in
    // a mode switch does not reach the view.
    connect(zoom_combo_, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
        if (auto* page = dynamic_cast<CNotarionView*>(view_ ? view_->page_view() : nullptr))
            page->OnZoomComboChanged(entry);
    });

    tempo_edit_ = new CNumEdit(this);
    tempo_edit_->setObjectName(QStringLiteral("control_%1").arg(cmd::tempo_edit));
    tempo_edit_->setFixedWidth(40);
    tempo_edit_->setFont(control_font);
    replace(toolbars_[128], cmd::tempo_edit, tempo_edit_);

    tempo_spin_ = new CNumSpinCtrl(this);
    tempo_spin_->setObjectName(QStringLiteral("control_%1").arg(cmd::tempo_spin));
    tempo_spin_->setFixedWidth(12);
    tempo_spin_->SetBuddy(tempo_edit_);
    tempo_spin_->SetRange(1.0f, 999.0f);
    tempo_spin_->SetValue(120.0f);
    tempo_spin_->SetDelta(1.0f);
    replace(toolbars_[128], cmd::tempo_spin, tempo_spin_);
    // Connected after the spin control has its start value, so setting the controls up does not
    // change the engine's tempo.
    connect(tempo_edit_, &QLineEdit::textChanged, this, [this](const QString& text) { on_tempo_text(text); });
}

// The recent-files and multi-page menus come first because the frame menus take them in as
// submenus. The menus of the three modes are built once and kept in menus_; set_menu then
// exchanges them in the bar.
void CMainFrame::create_menus()
{
    multi_page_menu_ = new QMenu(this);
    tempo_factor_menu_ = new QMenu(this);
    for (auto [menu, id] : {std::pair{multi_page_menu_, 164}, std::pair{tempo_factor_menu_, 171}}) {
        const MenuSpec spec = popup_menu(id);
        menu->setTitle(spec.title);
        for (const MenuItem& item : spec.items)
            menu->addAction(make_action(item.command));
    }
    recent_menu_ = new QMenu(QString::fromUtf8("最近文件"), this);
    // Refilled each time it opens, so the list is current without the application having to report
    // changes.
    connect(recent_menu_, &QMenu::aboutToShow, this, [this] {
        recent_menu_->clear();
        const QStringList files = app_.RecentFiles();
        if (files.isEmpty()) {
            recent_menu_->addAction(QString::fromUtf8("最近文件"))->setEnabled(false);
            return;
        }
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files[i];
            // The digit after & is the entry's keyboard mnemonic. The file name is filled in last,
            // so a %1 or %2 in it is not replaced.
            QAction* a = recent_menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
            connect(a, &QAction::triggered, this, [this, path] { app_.OpenDocumentFile(path); });
        }
    });
    // Comes before the menus, as the loop below reads a->shortcut() to write the key beside an
    // entry's own text.
    install_accelerators();
    for (int id : {script_menu_id, screen_edit_menu_id, page_view_menu_id}) {
        for (const MenuSpec& spec : frame_menu(id)) {
            auto* menu = new QMenu(spec.title, this);
            // In a menu list, command 0 stands for a separator, -1 for the recent files and -2 for
            // the multi-page menu; other values are commands.
            for (const MenuItem& item : spec.items) {
                if (item.command == 0) {
                    menu->addSeparator();
                } else if (item.command == -1) {
                    menu->addMenu(recent_menu_);
                } else if (item.command == -2) {
                    menu->addMenu(multi_page_menu_);
                } else {
                    QAction* a = make_action(item.command);
                    if (!item.text.isEmpty()) {
                        // Same command, its own menu text.
                        // The key stays the shared action's; this one shows it.
                        const QKeySequence key = a->shortcut();
                        // The key follows the tab as plain text: Save with Ctrl+S gives Save, a
                        // tab and Ctrl+S. Giving the shortcut itself to both actions would make it
                        // ambiguous, and Qt would then trigger neither.
                        auto* own = new QAction(key.isEmpty() ? item.text
                                                              : item.text + QLatin1Char('\t') +
                                                        key.toString(QKeySequence::NativeText),
                                                menu);
                        const int command = item.command;
                        connect(own, &QAction::triggered, this, [this, command] { OnCommand(command); });
                        menu->addAction(own);
                    } else {
                        menu->addAction(a);
                    }
                }
            }
            connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
            menus_[id].push_back(menu);
        }
    }
}

// The accelerator table works in every mode: the actions belong to the frame
// itself, not only to the menus of one mode. The script view takes its own
// editing keys first while it has the focus (it accepts their shortcut
// override), so they edit the text there.
void CMainFrame::install_accelerators()
{
    for (const Accelerator& accel : accelerator_table()) {
        // make_action creates the action if no bar has asked for it yet, so a shortcut also works
        // for a command that is on no bar.
        QAction* a = make_action(accel.command);
        // Cuts off a key hint after the tab, since Qt shows the real shortcut itself: Save, tab,
        // Ctrl+S becomes Save.
        a->setText(a->text().section(QLatin1Char('\t'), 0, 0));
        a->setShortcuts(accel.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
}

// ---- messages and modes ------------------------------------------------------------------

void CMainFrame::OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam)
{
    // The mode or style is in wParam. Other messages, the mouse messages passed on by the host
    // view among them, are ignored.
    if (msg == kSwitchViewModeMessage)
        OnSwitchViewMode(static_cast<int>(wParam));
    else if (msg == kShowPaletteBarsMessage)
        OnShowPaletteBars(static_cast<int>(wParam));
}

// Clearing the bar does not delete the menus, which belong to the frame, so they can be put back
// on a later switch.
void CMainFrame::set_menu(int menu_id)
{
    current_menu_ = menu_id;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* menu : menus_[menu_id])
        bar->addMenu(menu);
}

// Bars in switched_toolbars that are not in shown are hidden, and an id outside that list has no
// effect. create_toolbars must have made every bar listed there, as the lookup is not tested for
// null.
void CMainFrame::show_toolbars(const std::vector<int>& shown)
{
    for (int id : switched_toolbars) {
        const bool visible = std::find(shown.begin(), shown.end(), id) != shown.end();
        toolbars_[id]->setVisible(visible);
    }
}

// The style of voice 0, or -1 when the score has no voices; voice_table[0] is not read then.
int CMainFrame::first_voice_style() const { return voice_count > 0 ? voice_table[0].style : -1; }

// Moves the frame and the engine's shared state from one view mode to another. plan_view_switch
// decides what is needed and this method carries it out in a fixed order: playback, menu and tab,
// engine work, bars and fields, then caret, staff ends, table copy and redraw. The later steps
// read voice and tempo values that the engine work may have changed. If the plan says that nothing
// changes, the method returns before touching anything.
void CMainFrame::OnSwitchViewMode(int mode)
{
    // ActivateTab below can make the host view send the switch message again; the flag stops that
    // inner call.
    if (switching_)
        return;
    const int old_mode = view_mode_;
    const ViewModePlan plan = plan_view_switch(old_mode, mode, saved_format.continueall != 0);
    if (!plan.changes)
        return;
    switching_ = true;
    close_popup();
    if (plan.stop_playback)
        midi_player.Stop();

    set_menu(plan.menu);
    QWidget* active = plan.active_view == view_mode_screen_edit ? view_->screen_edit_view()
        : plan.active_view == view_mode_page                    ? view_->page_view()
                                                                : static_cast<QWidget*>(view_->script_view());
    // After a click on a tab the view is visible already; the tab is activated here when the
    // switch was asked for in another way.
    if (CScrollSheetTabBar* tabs = view_->sheet_tab_bar(); tabs && active && !active->isVisible())
        tabs->ActivateTab(active);

    CCrystalTextBuffer& buffer = doc_.GetTextBuffer();
    // One kind of work at most: a new run with the line breaking the mode needs, bringing back
    // saved tables, or taking off staff ends. It stays before the palettes and the caret reset,
    // which look at voice_count and the first voice.
    switch (plan.engine) {
    case ViewEngineWork::none:
        break;
    case ViewEngineWork::run_one_line:
        run_script(buffer, LineBreaking::one_line);
        break;
    case ViewEngineWork::run_as_formatted:
        run_script(buffer, LineBreaking::as_formatted);
        break;
    case ViewEngineWork::restore_tables:
        restore_symbol_tables();
        break;
    case ViewEngineWork::remove_staff_ends:
        for (int v = 0; v < voice_count; ++v)
            remove_staff_end(v);
        break;
    }

    std::vector<int> shown = plan.toolbars;
    if (plan.palettes_from_first_voice)
        for (int bar : palette_bars_for_style(first_voice_style()))
            shown.push_back(bar);
    show_toolbars(shown);

    if (plan.tempo_to_edit) {
        // Without the blocker the new text would go through on_tempo_text and be written back to
        // tempo_bpm.
        const QSignalBlocker quiet(tempo_edit_);
        tempo_edit_->setText(QString::number(tempo_bpm));
    }
    if (plan.reset_edit_state)
        reset_caret_for_screen_edit(voice_count, first_voice_style(), plan.caret_from_script_pending);
    if (plan.append_staff_ends)
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
    if (plan.reset_page_view) {
        zoom_combo_->setCurrentIndex(3);
        palette_.tempo_factor_item = tempo_factor_item_for(tempo_unit_num);
    }
    if (plan.output_mode)
        output_mode = *plan.output_mode;
    // Comes after the engine work and the staff ends, so their changes are in place when the copy
    // is made.
    if (plan.backup_tables)
        backup_symbol_tables();
    // The shared zoom may still hold what the page view used; screen editing starts at a factor of
    // 1.
    if (mode == view_mode_screen_edit)
        view_->shared_zoom() = 1.0f;
    if (plan.script_caret_from_screen && view_->script_view()) {
        // Takes the script caret to the place that belongs to the score caret. Anchor, selection
        // and cursor are set to one point, so no old selection remains.
        const ScriptCaret caret = GetCaretScriptPosition();
        const text_position at{caret.line, caret.column};
        CCrystalEditView* script = view_->script_view();
        script->SetAnchor(at);
        script->SetSelection(at, at);
        script->SetCursorPos(at);
        script->EnsureVisible(at);
    }
    if (plan.request_redraw) {
        QWidget* shown = mode == view_mode_screen_edit ? view_->screen_edit_view() : view_->page_view();
        if (auto* score = dynamic_cast<CNotarionView*>(shown))
            score->OnViewModeEntered();
        else if (shown)
            shown->update();
    }
    // Set at the end, so until here the mode query and the command handlers still answer for the
    // old mode. UpdateCommandUI has to come after it, as it decides by view_mode_.
    view_mode_ = mode;
    switching_ = false;
    UpdateCommandUI();
}

// Changes the palettes alone: the list leaves out the main bars 120, 128 and 156 and bar 125,
// which show_toolbars might hide. A style that is not a palette style leaves the bars as they are.
void CMainFrame::OnShowPaletteBars(int style)
{
    if (!is_palette_style(style))
        return;
    const std::vector<int> shown = palette_bars_for_style(style);
    for (int id : {118, 127, 141, 143, 154})
        toolbars_[id]->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
}

// Restarts the engine for the score view shown, after printing, settings or a new document have
// changed its state. With new_score false, the zoom box and palettes are left alone; with true
// they start over as on entering the mode. In script mode there is no score view to lay out.
void CMainFrame::ReenterViewMode(bool new_score)
{
    if (switching_ || (view_mode_ != view_mode_screen_edit && view_mode_ != view_mode_page))
        return;
    const bool screen = view_mode_ == view_mode_screen_edit;
    // Set before the restart, so the engine works for the view shown: continuous for screen
    // editing, paged for the page view.
    output_mode = screen ? OutputMode::continuous : OutputMode::paged;
    EngineRestart();
    auto* score = dynamic_cast<CNotarionView*>(screen ? view_->screen_edit_view() : view_->page_view());
    if (new_score) {
        if (screen) {
            reset_caret_for_screen_edit(voice_count, first_voice_style(), false);
            OnShowPaletteBars(first_voice_style());
            const QSignalBlocker quiet(tempo_edit_);
            tempo_edit_->setText(QString::number(tempo_bpm));
        } else {
            zoom_combo_->setCurrentIndex(3);
            palette_.tempo_factor_item = tempo_factor_item_for(tempo_unit_num);
        }
        if (score)
            score->OnViewModeEntered();
    }
    if (score)
        score->UpdateCaret();
    UpdateCommandUI();
}

// Shift+F6: the tab before the shown one (from the script view, the last).
void CMainFrame::activate_previous_tab()
{
    CScrollSheetTabBar* tabs = view_->sheet_tab_bar();
    if (!tabs)
        return;
    QWidget* order[] = {view_->script_view(), view_->screen_edit_view(), view_->page_view()};
    // Turns modes 1 to 3 into places 0 to 2; another mode counts as the script. Adding 2 modulo 3
    // then steps back by one without a negative index: 0 gives 2, 1 gives 0 and 2 gives 1.
    const int shown = view_mode_ >= view_mode_script && view_mode_ <= view_mode_page ? view_mode_ - 1 : 0;
    tabs->ActivateTab(order[(shown + 2) % 3]);
}

// ---- commands ----------------------------------------------------------------------------

bool CMainFrame::script_mode_command(int command)
{
    // The result true means that the command was dealt with here, cancelled dialogs included;
    // false lets OnCommand pass it on to the command handler.
    CCrystalEditView* script = view_->script_view();
    if (!script)
        return false;
    switch (command) {
    case cmd::edit_undo:
        script->OnEditUndo();
        return true;
    case cmd::edit_redo:
        script->OnEditRedo();
        return true;
    case cmd::edit_cut:
        script->OnEditCut();
        return true;
    case cmd::edit_copy:
        script->OnEditCopy();
        return true;
    case cmd::edit_paste:
        script->OnEditPaste();
        return true;
    case cmd::edit_select_all:
    case cmd::script_select_all:
        script->OnEditSelectAll();
        return true;
    case cmd::script_delete:
        script->OnEditDelete();
        return true;
    case cmd::script_overwrite:
        script->SetOverwriteMode(!script->GetOverwriteMode());
        return true;
    case cmd::edit_find:
        script->OnEditFind();
        return true;
    case cmd::edit_repeat:
        script->OnEditRepeat(false);
        return true;
    case cmd::edit_find_previous:
        script->OnEditRepeat(true);
        return true;
    case cmd::edit_replace: {
        bool ok = false;
        const QString find = QInputDialog::getText(this, QString::fromUtf8("替换"), QString::fromUtf8("查找内容:"),
                                                   QLineEdit::Normal, QString(), &ok);
        // An empty search text ends the command, as there is nothing to find. An empty replacement
        // is accepted below, so matches can be replaced by nothing.
        if (!ok || find.isEmpty())
            return true;
        const QString with = QInputDialog::getText(this, QString::fromUtf8("替换"), QString::fromUtf8("替换为:"),
                                                   QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return true;
        // One undo step; replacements are not searched again.
        const int count = script->ReplaceAll(lorv::qstring_to_gbk(find), lorv::qstring_to_gbk(with), true);
        statusBar()->showMessage(QString::fromUtf8("替换了 %1 处").arg(count), 4000);
        return true;
    }
    default:
        return false;
    }
}

// Takes commands from menus, toolbars, shortcuts and the palette popup. The first to know a
// command ends it: the palettes, the frame's own cases, the script view in script mode, and last
// the command handler.
void CMainFrame::OnCommand(int command)
{
    const PaletteOutcome outcome = apply_palette_command(EditToolState, palette_, command);
    if (outcome.handled) {
        // icon_slot picks a drop-down button: 0 for bars, 1 for accidentals, 2 for beams. Its
        // action takes the icon of the chosen command, so the button shows the last choice; a
        // negative slot changes no icon.
        if (outcome.icon_slot >= 0) {
            static const int buttons[] = {palette_cmd::bar_button, palette_cmd::accidental_button,
                                          palette_cmd::beam_button};
            make_action(buttons[outcome.icon_slot])->setIcon(command_icon(outcome.icon_command));
        }
        // A numerator above 0 sets a new beat unit over 4, so 6 gives 6/4; otherwise the unit
        // stays as it is.
        if (outcome.beat_unit_numerator > 0) {
            tempo_unit_num = outcome.beat_unit_numerator;
            tempo_unit_den = 4;
        }
        if (outcome.close_popup)
            close_popup();
        UpdateCommandUI();
        return;
    }
    switch (command) {
    case cmd::file_new:
        app_.OnFileNew();
        return;
    case cmd::file_open:
        app_.OnFileOpen();
        return;
    case cmd::file_save:
        app_.OnFileSave();
        return;
    case cmd::file_save_as:
        app_.OnFileSaveAs();
        return;
    case cmd::app_about:
        app_.OnAppAbout();
        return;
    case cmd::app_exit:
        // Goes through closeEvent, so unsaved changes are handled as when the window itself is
        // closed.
        close();
        return;
    // Printing and the settings run the engine for themselves: the view
    // shown is laid out again in its own mode afterwards.
    case cmd::file_print:
        view_->OnFilePrint();
        ReenterViewMode(false);
        return;
    case cmd::file_print_direct:
        view_->OnFilePrintDirect();
        ReenterViewMode(false);
        return;
    case cmd::file_print_preview:
        view_->OnFilePrintPreview();
        ReenterViewMode(false);
        return;
    case cmd::file_print_setup:
        app_.OnFilePrintSetup();
        return;
    case cmd::read_only:
    case cmd::script_read_only:
        doc_.OnReadOnly();
        UpdateCommandUI();
        return;
    case cmd::score_parameters:
        doc_.OnScoreParameters();
        ReenterViewMode(false);
        return;
    case cmd::track_settings:
        doc_.OnTrackSettings();
        ReenterViewMode(false);
        return;
    case cmd::display_parameters:
        doc_.OnDisplayParameters();
        ReenterViewMode(false);
        return;
    case cmd::previous_pane:
        activate_previous_tab();
        return;
    case cmd::midi_device:
        doc_.OnMidiDevice();
        return;
    case cmd::midi_import:
        import_midi_file_command(doc_);
        return;
    case cmd::studio_info:
        doc_.OnStudioInfo();
        return;
    case cmd::help:
    case cmd::page_help:
        doc_.OnHelp();
        return;
    case cmd::tempo_factor:
        tempo_factor_flag_ = !tempo_factor_flag_;
        return;
    case cmd::view_toolbar: {
        // The result is true when none of the three main bars is visible, and it is applied to the
        // bar of the current mode. In screen editing with 128 visible, show is false and 128 is
        // hidden; the next call shows it again.
        const bool show = !toolbars_[120]->isVisible() && !toolbars_[128]->isVisible() && !toolbars_[156]->isVisible();
        const int main_bar = view_mode_ == view_mode_screen_edit ? 128 : view_mode_ == view_mode_page ? 156 : 120;
        toolbars_[main_bar]->setVisible(show);
        UpdateCommandUI();
        return;
    }
    case cmd::view_status_bar:
        statusBar()->setVisible(!statusBar()->isVisible());
        UpdateCommandUI();
        return;
    default:
        break;
    }
    // Script mode is tested as not being one of the score modes, so a mode outside the three
    // counts as script.
    if (view_mode_ != view_mode_screen_edit && view_mode_ != view_mode_page && script_mode_command(command)) {
        UpdateCommandUI();
        return;
    }
    if (command_handler_)
        command_handler_(command);
    UpdateCommandUI();
}

// handler runs a command, and update reports whether it is enabled and checked. With an empty
// handler, UpdateCommandUI disables the remaining commands that update does not answer for.
void CMainFrame::set_command_handler(CommandHandler handler, CommandUpdate update)
{
    command_handler_ = std::move(handler);
    command_update_ = std::move(update);
    UpdateCommandUI();
}

// Works out the enabled state and check mark of the actions in actions_. The shortcut of a
// disabled action does not fire, so a state left out of date here also blocks its key. No command
// is started by this: setChecked emits toggled, while OnCommand is connected to triggered.
void CMainFrame::UpdateCommandUI()
{
    CCrystalEditView* script = view_ ? view_->script_view() : nullptr;
    const bool script_mode = view_mode_ != view_mode_screen_edit && view_mode_ != view_mode_page;
    for (auto& [command, action] : actions_) {
        bool handled = false;
        const bool checked = palette_command_checked(EditToolState, palette_, command, handled);
        if (handled) {
            action->setEnabled(true);
            action->setChecked(checked);
            continue;
        }
        bool enabled = true;
        bool check = false;
        switch (command) {
        case cmd::file_new:
        case cmd::file_open:
        case cmd::file_save:
        case cmd::file_save_as:
        case cmd::app_about:
        case cmd::app_exit:
        case cmd::file_print:
        case cmd::file_print_direct:
        case cmd::file_print_preview:
        case cmd::file_print_setup:
        case cmd::score_parameters:
        case cmd::track_settings:
        case cmd::display_parameters:
        case cmd::midi_device:
        case cmd::studio_info:
        case cmd::help:
        case cmd::page_help:
        case cmd::tempo_factor:
        case cmd::midi_import:
        case cmd::previous_pane:
        // Their drop-down arrows open the frame's own palette and menu.
        case palette_cmd::beam_button:
        case cmd::multi_page:
            break;
        case cmd::read_only:
        case cmd::script_read_only:
            check = doc_.OnUpdateReadOnly();
            break;
        case cmd::view_toolbar:
            check = toolbars_[120]->isVisible() || toolbars_[128]->isVisible() || toolbars_[156]->isVisible();
            break;
        case cmd::view_status_bar:
            check = statusBar()->isVisible();
            break;
        case cmd::script_overwrite:
            enabled = script != nullptr;
            check = script && script->GetOverwriteMode();
            break;
        default: {
            // In script mode the text commands answer from the script view, undo and redo by
            // whether there is a step to take. Other commands go to command_update_, and one that
            // it does not know is enabled as long as a handler is set.
            const bool script_command = command == cmd::edit_select_all || command == cmd::script_select_all ||
                command == cmd::script_delete || command == cmd::edit_find || command == cmd::edit_repeat ||
                command == cmd::edit_find_previous || command == cmd::edit_replace ||
                is_score_view_edit_command(command);
            if (script_mode && script_command) {
                enabled = script != nullptr;
                if (script && command == cmd::edit_undo)
                    enabled = script->CanUndo();
                if (script && command == cmd::edit_redo)
                    enabled = script->CanRedo();
            } else if (!command_update_ || !command_update_(command, enabled, check)) {
                enabled = command_handler_ != nullptr;
            }
            break;
        }
        }
        action->setEnabled(enabled);
        if (action->isCheckable())
            action->setChecked(check);
    }
}

void CMainFrame::OnToolbarDropDown(int command)
{
    switch (command) {
    case palette_cmd::bar_button:
        show_palette(toolbar_id::bar_images, command);
        break;
    case palette_cmd::accidental_button:
        show_palette(toolbar_id::accidental_images, command);
        break;
    case palette_cmd::beam_button:
        show_palette(toolbar_id::beam_images, command);
        break;
    case cmd::multi_page:
    case cmd::tempo_factor: {
        // The multi-page button is looked for on bar 156 and the tempo button on bar 128. If it is
        // not found, the menu opens at the mouse pointer.
        QToolBar* bar = toolbars_[command == cmd::multi_page ? 156 : 128];
        QWidget* button = bar->findChild<QToolButton*>(QStringLiteral("button_%1").arg(command));
        UpdateCommandUI();
        QMenu* menu = command == cmd::multi_page ? multi_page_menu_ : tempo_factor_menu_;
        const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
        menu->popup(at);
        break;
    }
    default:
        break;
    }
}

// Opens the popup with the icons of a hidden toolbar, placed by the pressed button. A choice in it
// comes back through OnCommand, which may close the popup again.
void CMainFrame::show_palette(int source_toolbar, int button_command)
{
    QToolBar* tools = toolbars_[toolbar_id::edit_tools];
    QToolButton* pressed = tools->findChild<QToolButton*>(QStringLiteral("button_%1").arg(button_command));
    // Made on first use and again after close_popup, which sets the pointer to null.
    if (!popup_)
        popup_ = new CToolbarPopup([this](int command) { OnCommand(command); }, tools);
    if (popup_->palette_visible())
        return;
    std::vector<CToolbarPopup::Button> buttons;
    for (QAction* a : toolbars_[source_toolbar]->actions()) {
        if (a->isSeparator())
            continue;
        const int command = a->data().toInt();
        // Two marks are possible in the bar palette, as bar_option and bar_type are separate
        // settings; the other palettes show none.
        const bool checked = source_toolbar == toolbar_id::bar_images &&
            (command == EditToolState.bar_option || command == EditToolState.bar_type);
        buttons.push_back({command, a->icon(), a->toolTip(), checked});
    }
    const QSize button_size(toolbar_image_width + 8, toolbar_image_height + 7);
    const PopupLayout layout = popup_layout(int(buttons.size()), button_size);
    // The bar is given in screen coordinates, while the button's rectangle below is relative to
    // the bar.
    const QRect bar_on_screen(tools->mapToGlobal(QPoint(0, 0)), tools->size());
    const QRect button_rect = pressed ? pressed->geometry() : QRect();
    QScreen* screen = tools->screen() ? tools->screen() : QGuiApplication::primaryScreen();
    const QRect screen_rect = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    popup_->ShowPalette(buttons, popup_position(bar_on_screen, button_rect, layout.size, screen_rect), button_size);
}

// deleteLater is needed because this can run from OnCommand called by the popup itself, whose own
// code has to finish first. Setting the pointer to null lets show_palette make a new popup and
// turns a second call into a no-op.
void CMainFrame::close_popup()
{
    if (!popup_)
        return;
    popup_->hide();
    popup_->deleteLater();
    popup_ = nullptr;
}

// Runs on every change of the field, keystrokes included, which is why the frame blocks the
// field's signals when it writes the tempo there itself.
void CMainFrame::on_tempo_text(const QString& text)
{
    tempo_bpm = tempo_from_text(lorv::qstring_to_gbk(text), tempo_bpm);
}

// ---- window ------------------------------------------------------------------------------

void CMainFrame::update_title()
{
    // Both values go into one arg() call, so a percent sign in the title is not taken for a
    // placeholder. The star marks unsaved changes.
    setWindowTitle(
        QStringLiteral("%1%2 - Lorv").arg(doc_.GetTitle(), doc_.IsModified() ? QStringLiteral("*") : QString()));
}

// Uses find, as action and status_pane do, because operator[] would add an empty entry for an
// unknown id; such an id gives null.
QToolBar* CMainFrame::toolbar(int resource_id) const
{
    const auto it = toolbars_.find(resource_id);
    return it == toolbars_.end() ? nullptr : it->second;
}

QAction* CMainFrame::action(int command) const
{
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

QLabel* CMainFrame::status_pane(int id) const
{
    const auto it = panes_.find(id);
    return it == panes_.end() ? nullptr : it->second;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A false result cancels the closing, and the window and its popup stay as they are.
    if (!app_.SaveModified()) {
        event->ignore();
        return;
    }
    close_popup();
    event->accept();
}

// The lock keys: X11 reports their state with every key event.
void CMainFrame::update_lock_panes(quint32 native_modifiers)
{
    // The two bits are tested one by one: 0x12 fills both panes, 0x2 the first alone, and 0 clears
    // both.
    constexpr quint32 lock_mask = 0x2, num_mask = 0x10;
    panes_[pane_caps]->setText(native_modifiers & lock_mask ? QStringLiteral("CAP") : QString());
    panes_[pane_num]->setText(native_modifiers & num_mask ? QStringLiteral("NUM") : QString());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The bits of nativeModifiers depend on the platform, and the masks in update_lock_panes
        // are for X11, hence the test for xcb.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            update_lock_panes(key->nativeModifiers());
        if (key->key() == Qt::Key_ScrollLock && event->type() == QEvent::KeyPress)
            panes_[pane_scroll]->setText(panes_[pane_scroll]->text().isEmpty() ? QStringLiteral("SCRL") : QString());
    }
    // A click or a key in a view may select or move the caret without a
    // command: the commands' state (and so their keys, Ctrl+C among them)
    // follows once the input is handled, as at idle time.
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) && !command_ui_pending_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Input in dialogs, which are windows of their own, does not cause an update.
        if (widget && widget->window() == this) {
            // The flag merges a burst of input into one update, and the zero timer runs it after
            // the event has been handled, when the view's state has changed. With this as the
            // context, Qt drops the timer if the frame is destroyed.
            command_ui_pending_ = true;
            QTimer::singleShot(0, this, [this] {
                command_ui_pending_ = false;
                UpdateCommandUI();
            });
        }
    }
    // The filter observes without consuming: events go on to the widget they were meant for.
    return QMainWindow::eventFilter(watched, event);
}
