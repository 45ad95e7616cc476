/*
 * Holds the set of prompt functions the program calls and fills it with versions that open Qt
 * windows. app_prompts() builds the set on first use and hands out a reference to it, so a
 * replaced function takes effect at the next call made through it. ScopedAppPrompts copies the
 * whole set, overwrites the functions it was given and puts the copy back when it ends. The
 * default functions open widgets, so they have to be called on the thread that runs the
 * QApplication.
 */
#include "app/app_prompts.h"

#include "app/dialogs/display_param_dlg.h"
#include "app/dialogs/midi_device_dlg.h"
#include "app/dialogs/new_score_wizard.h"
#include "app/dialogs/score_settings_dlg.h"
#include "app/dialogs/studio_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Asked anew for each prompt, so a box belongs to the window that is active at that moment. With
// no active window this is null and the box opens without a parent.
QWidget* dialog_parent() { return QApplication::activeWindow(); }

AppPrompts window_prompts()
{
    AppPrompts p;
    p.message = [](const QString& text, MessageKind kind) {
        const QString title = QStringLiteral("Lorv");
        switch (kind) {
        case MessageKind::information:
            QMessageBox::information(dialog_parent(), title, text);
            break;
        case MessageKind::warning:
            QMessageBox::warning(dialog_parent(), title, text);
            break;
        case MessageKind::error:
            QMessageBox::critical(dialog_parent(), title, text);
            break;
        default:
            QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, dialog_parent());
            box.exec();
            break;
        }
    };
    p.ask_save = [](const QString& title) {
        // Escape or closing the box counts as Cancel, because the box has a Cancel button; Enter
        // takes the default, Yes.
        const auto answer = QMessageBox::question(
            dialog_parent(), QStringLiteral("Lorv"), QStringLiteral("是否保存对 %1 的修改?").arg(title),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        return answer == QMessageBox::Yes ? SaveAnswer::yes
            : answer == QMessageBox::No   ? SaveAnswer::no
                                          : SaveAnswer::cancel;
    };
    p.ask_overwrite_changed = [](const QString& path) {
        // Here Enter takes No, so a hasty key press does not overwrite the changed file.
        const auto answer = QMessageBox::question(
            dialog_parent(), QStringLiteral("Lorv"),
            QStringLiteral("文件“%1”在打开之后已被其他程序修改或替换。\n覆盖它吗?选“否”则另存为新文件。")
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        return answer == QMessageBox::Yes ? SaveAnswer::yes
            : answer == QMessageBox::No   ? SaveAnswer::no
                                          : SaveAnswer::cancel;
    };
    p.choose_file = [](bool save, const QString& suggested) {
        const QString filter = QStringLiteral("曲谱文件, (*.vqx);;所有文件 (*)");
        return save ? QFileDialog::getSaveFileName(dialog_parent(), QString(), suggested, filter)
                    : QFileDialog::getOpenFileName(dialog_parent(), QString(), suggested, filter);
    };
    p.choose_print_file = [](const QString& suggested) {
        return QFileDialog::getSaveFileName(dialog_parent(), QStringLiteral("打印到文件"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    p.new_score_wizard = [] { return run_new_score_wizard(dialog_parent()); };
    p.score_parameters = [](ScoreParamFields& fields) { return run_score_parameters(fields, dialog_parent()); };
    p.track_settings = [](std::vector<TrackInfo>& tracks) { return run_track_settings(tracks, dialog_parent()); };
    p.display_parameters = [](int& quality) { return run_display_parameters(quality, dialog_parent()); };
    p.midi_device = [](int& device) { return choose_midi_device(dialog_parent(), device); };
    p.studio_info = [] {
        CStudioInfoDlg dlg(dialog_parent());
        dlg.exec();
    };
    p.about = [] {
        QMessageBox::about(dialog_parent(), QStringLiteral("关于 Lorv"),
                           QStringLiteral("Lorv 曲谱编辑器\n简谱、五线谱与吉他谱的编辑、排版与播放。"));
    };
    return p;
}

}   // namespace

AppPrompts& app_prompts()
{
    // Only function objects are made here and no widget, so the first call may come before the
    // QApplication exists.
    static AppPrompts prompts = window_prompts();
    return prompts;
}

namespace {

// A set prompt replaces the one in use; an unset one keeps it.
template <class Prompt>
void take_if_set(Prompt& in_use, Prompt& given)
{
    if (given)
        in_use = std::move(given);
}

}   // namespace

// previous_ is copied before the body changes anything. The body has one line for each field of
// AppPrompts; a new field without its line would keep the prompt in use even when a replacement
// was given.
ScopedAppPrompts::ScopedAppPrompts(AppPrompts prompts) : previous_(app_prompts())
{
    AppPrompts& current = app_prompts();
    take_if_set(current.message, prompts.message);
    take_if_set(current.ask_save, prompts.ask_save);
    take_if_set(current.ask_overwrite_changed, prompts.ask_overwrite_changed);
    take_if_set(current.choose_file, prompts.choose_file);
    take_if_set(current.choose_print_file, prompts.choose_print_file);
    take_if_set(current.new_score_wizard, prompts.new_score_wizard);
    take_if_set(current.score_parameters, prompts.score_parameters);
    take_if_set(current.track_settings, prompts.track_settings);
    take_if_set(current.display_parameters, prompts.display_parameters);
    take_if_set(current.midi_device, prompts.midi_device);
    take_if_set(current.studio_info, prompts.studio_info);
    take_if_set(current.about, prompts.about);
}

// The whole set goes back, so nested scopes must end in reverse order: if the outer one ended
// first, the inner one would afterwards bring the outer one's prompts back.
ScopedAppPrompts::~ScopedAppPrompts() { app_prompts() = previous_; }
