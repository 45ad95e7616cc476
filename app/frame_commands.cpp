/*
 * Describes the frame's menus, toolbars and shortcuts as plain data keyed by integer command ids;
 * no widget is created and no command is run here. The menu and toolbar functions return ids in
 * display order, and command_text and command_tip turn an id into its wording, so an id placed in
 * a menu or bar needs a text entry unless the caller draws it differently. The two tables are
 * built on first use and never change afterwards; the menu and button lists are built anew on each
 * call.
 */
#include "app/frame_commands.h"

#include <QRegularExpression>
#include <unordered_map>

namespace {

// Each id may appear once: with a repeated key it is unspecified which text the map keeps. Texts
// are UTF-8, "&" marks the mnemonic and a tab starts the shortcut shown beside the item. That
// shortcut is display text and binds nothing by itself; bindings are in accelerator_table.
const std::unordered_map<int, const char*>& texts()
// clang-format off
{
    static const std::unordered_map<int, const char*> table = {
        {cmd::file_new, "新建(&N)\tCtrl+N"},
        {cmd::file_open, "打开(&O)...\tCtrl+O"},
        {cmd::file_save, "保存(&S)\tCtrl+S"},
        {cmd::file_save_as, "另存为(&A)..."},
        {cmd::file_print, "打印"},
        {cmd::file_print_direct, "直接打印"},
        {cmd::file_print_preview, "打印预览"},
        {cmd::file_print_setup, "打印设置(&R)..."},
        {cmd::app_about, "关于(&A)..."},
        {cmd::app_exit, "退出(&X)"},
        {cmd::help, "帮助主题"},
        {cmd::edit_copy, "复制"},
        {cmd::edit_cut, "剪切"},
        {cmd::edit_paste, "粘贴"},
        {cmd::edit_undo, "撤消"},
        {cmd::edit_redo, "重做"},
        {cmd::edit_find, "查找(&F)...\tCtrl+F"},
        {cmd::edit_repeat, "查找下一个\tF3"},
        {cmd::edit_find_previous, "查找上一个\tShift+F3"},
        {cmd::edit_replace, "替换(&R)...\tCtrl+H"},
        {cmd::edit_select_all, "全选\tCtrl+A"},
        {cmd::script_select_all, "全选"},
        {cmd::script_overwrite, "改写模式"},
        {cmd::script_delete, "删除"},
        {cmd::script_read_only, "只读"},
        {cmd::view_toolbar, "工具栏(&T)"},
        {cmd::view_status_bar, "状态栏(&S)"},
        {cmd::read_only, "Read &Only"},
        {cmd::score_parameters, "曲谱参数"},
        {cmd::track_settings, "音轨参数"},
        {cmd::display_parameters, "显示参数"},
        {cmd::midi_device, "MIDI参数"},
        {cmd::studio_info, "工作室介绍"},
        {cmd::midi_import, "导入MIDI文件"},
        {cmd::tempo_factor, "演奏速度倍数"},
        {cmd::ring_tone, "转换"},
        {cmd::single_page, "单页"},
        {cmd::multi_page, "多页显示"},
        {cmd::magnifier, "放大比例"},
        {cmd::page_help, "帮助主题"},
        {33118, "放大\tF2"},
        {33119, "缩小\tF3"},
        {32949, "选择音符"},
        {32950, "插入音符"},
        {32951, "修改音符"},
        {32952, "删除"},
        {32953, "歌词"},
        {38777, "键盘输入"},
        {32908, "从头演奏"},
        {32910, "演奏选中区域"},
        {32909, "从当前位置演奏"},
        {32911, "停止演奏"},
        {33123, "MIDI文件输出"},
        {32942, "显示简谱"},
        {32943, "显示五线谱"},
        {32944, "添加符号装饰"},
        {32916, "将音符置为一组或断开"},
        {32937, "导入"},
        {33107, "添加一行歌词"},
        {33114, "去掉一个装饰符号"},
        {33126, "去掉全部装饰"},
        {33124, "添加装饰字符"},
        {33132, "渐强"},
        {33133, "渐弱"},
        {33134, "去掉渐强渐弱"},
        {33135, "升高八度"},
        {33136, "降低八度"},
        {33137, "设置屏幕编辑快捷键"},
        {32878, "和弦"},
        {32879, "添加谱线上注解"},
        {32880, "添加谱线下注解"},
        {33110, "添加歌词注解"},
        {33000, "下扫弦"},
        {33001, "上扫弦"},
        {33002, "下琶音"},
        {33003, "上琶音"},
        {33004, "延音"},
        {33005, "切音"},
        {33006, "连音"},
        {33007, "敲击"},
        {33008, "左手拨弦"},
        {33009, "滑奏"},
        {32789, "小节线"},
        {32915, "变音记号"},
        // Staff palette.
        {32790, "全音符"}, {32791, "二分音符"}, {32792, "四分音符"}, {32793, "八分音符"},
        {32794, "十六分音符"}, {32795, "三十二分音符"}, {32796, "六十四分音符"},
        {32798, "全休止符"}, {32799, "二分休止符"}, {32800, "四分休止符"}, {32801, "八分休止符"},
        {32802, "十六分休止符"}, {32803, "三十二分休止符"}, {32804, "六十四分休止符"},
        {32827, "附点"}, {32828, "双附点"}, {32829, "三附点"},
        {32809, "装饰音"},
        // Jianpu palette.
        {32781, "1 (do)"}, {32782, "2 (re)"}, {32783, "3 (mi)"}, {32784, "4 (fa)"},
        {32785, "5 (so)"}, {32786, "6 (la)"}, {32787, "7 (si)"}, {32788, "休止符"},
        {32815, "全音符"}, {32816, "附点二分音符"}, {32817, "二分音符"}, {32818, "四分音符"},
        {32819, "八分音符"}, {32820, "十六分音符"}, {32821, "三十二分音符"},
        {32830, "附点"}, {32831, "双附点"}, {32832, "三附点"},
        {32822, "高两个八度"}, {32823, "高八度"}, {32824, "原音高"}, {32825, "低八度"}, {32826, "低两个八度"},
        {32833, "装饰音"},
        {32840, "右手拨弦"},
        // Bar lines, endings, accidentals, beams and tuplets.
        {32764, "单小节线"}, {32765, "双小节线"}, {32766, "反复开始"}, {32767, "反复结束"},
        {32768, "双向反复"}, {32769, "粗细小节线"}, {32770, "细粗小节线"},
        {32762, "第一结尾"}, {32763, "第二结尾"},
        {32810, "升号"}, {32811, "还原号"}, {32812, "降号"}, {32813, "重升号"}, {32814, "重降号"},
        {32866, "添加横梁"}, {32867, "转换"}, {32868, "去掉横梁"}, {32869, "连音线"}, {32870, "去掉连音线"},
        {32871, "三连音"}, {32872, "五连音"}, {32873, "七连音"}, {32874, "九连音"},
        // Tempo factors and multi-page layouts.
        {32955, "x 0.25"}, {32956, "x 0.50"}, {32957, "x 0.75"}, {32958, "x 1.00"},
        {32959, "x 1.25"}, {32960, "x 1.50"}, {32961, "x 1.75"}, {32962, "x 2.00"},
        {32926, "两页"}, {32927, "三页"}, {32928, "四页"}, {32930, "六页"}, {32931, "八页"},
        // clang-format on
    };
    return table;
}

}   // namespace

QString command_text(int command)
{
    // These 25 ids are numbered rather than listed in the table: 32841 gives "0 品", 32853 gives
    // "12 品" and 32865 gives "24 品". The neighbours 32840 and 32866 have ordinary entries, so the
    // bounds must stay exact.
    if (command >= 32841 && command <= 32865)
        return QStringLiteral("%1 品").arg(command - 32841);
    const auto& table = texts();
    const auto it = table.find(command);
    // An id without an entry, such as tempo_edit, tempo_spin, zoom_combo or the separator 0, gives
    // an empty string.
    return it == table.end() ? QString() : QString::fromUtf8(it->second);
}

QString command_tip(int command)
{
    // The play commands' toolbar prompts say more than their menu texts.
    switch (command) {
    case 32908:
        return QStringLiteral("播放整首曲子");
    case 32910:
        return QStringLiteral("播放选中部分");
    case 32909:
        return QStringLiteral("从当前位置开始播放");
    case 32911:
        return QStringLiteral("停止播放");
    default:
        break;
    }
    QString tip = command_text(command);
    // The shortcut goes first, because the "..." test below looks at the end of the text:
    // "打开(&O)...\tCtrl+O" becomes "打开(&O)...", then "打开..." and finally "打开".
    tip = tip.section(QLatin1Char('\t'), 0, 0);
    // The bracketed mnemonic goes as a whole before single ampersands are removed; the other way
    // round, "(O)" would stay in the tip. The second removal serves texts like "Read &Only".
    tip.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    tip.remove(QLatin1Char('&'));
    if (tip.endsWith(QLatin1String("...")))
        tip.chop(3);
    return tip;
}

namespace {

MenuSpec file_menu(const char* title, bool score_items)
{
    MenuSpec m{QString::fromUtf8(title), {}};
    m.items = {{cmd::file_new, {}}, {cmd::file_open, {}}, {cmd::file_save, {}}, {cmd::file_save_as, {}}, {0, {}}};
    // Menus 168 and 169 pass true and get the MIDI export entry; the script menu 167 passes false
    // and goes straight to the import.
    if (score_items)
        m.items.push_back({33123, {}});
    m.items.push_back({cmd::midi_import, {}});
    m.items.push_back({0, {}});
    m.items.push_back({cmd::file_print, {}});
    m.items.push_back({cmd::file_print_preview, {}});
    m.items.push_back({cmd::file_print_direct, {}});
    m.items.push_back({cmd::file_print_setup, {}});
    m.items.push_back({0, {}});
    m.items.push_back({-1, {}});   // recent files
    m.items.push_back({0, {}});
    m.items.push_back({cmd::app_exit, {}});
    return m;
}

MenuSpec settings_menu()
{
    return {QString::fromUtf8("设置(&S)"),
            // clang-format off
            {{cmd::score_parameters, {}}, {cmd::track_settings, {}}, {cmd::display_parameters, {}},
             {cmd::midi_device, {}}}};
    // clang-format on
}

// Used by menus 167 and 168. Menu 169 builds its own view menu, so an entry added here does not
// appear there.
MenuSpec view_menu() { return {QString::fromUtf8("查看(&V)"), {{cmd::view_toolbar, {}}, {cmd::view_status_bar, {}}}}; }

MenuSpec help_menu()
{
    return {QString::fromUtf8("帮助(&H)"), {{cmd::help, {}}, {cmd::studio_info, {}}, {0, {}}, {cmd::app_about, {}}}};
}

}   // namespace

// The vector's order is the order of the menus: five for 167, eight for 168, four for 169. Every
// call builds new specs, so a caller may change its result without affecting another.
std::vector<MenuSpec> frame_menu(int menu_id)
{
    switch (menu_id) {
    case 167: {
        // Select all and read-only use other ids here (57642, 38771) than on toolbar 120 (37223,
        // 37226), so handling or updating one id does not cover the other. Overwrite mode is 37224
        // in both places.
        MenuSpec edit{QString::fromUtf8("编辑(&E)"),
                      // clang-format off
                      {{cmd::edit_undo, {}}, {cmd::edit_redo, {}}, {0, {}}, {cmd::edit_cut, {}},
                       {cmd::edit_copy, {}}, {cmd::edit_paste, {}}, {cmd::edit_select_all, {}}, {0, {}},
                       {cmd::edit_find, {}}, {cmd::edit_repeat, {}}, {cmd::edit_find_previous, {}},
                       {cmd::edit_replace, {}}, {0, {}}, {cmd::script_overwrite, {}}, {cmd::read_only, {}}}};
        // clang-format on
        return {file_menu("文件(&F)", false), edit, view_menu(), settings_menu(), help_menu()};
    }
    // In the tools menu ring_tone carries its own text: its table entry is just "转换", the same
    // word 32867 has, and would not tell the user what is converted.
    case 168: {
        // 32949 to 32953 and 38777 are the tool_* and keyboard_input constants of cmd, the same
        // commands that accelerator_table binds to F5 to F9 and Ctrl+Enter.
        MenuSpec edit{QString::fromUtf8("编辑(&E)"),
                      // clang-format off
                      {{cmd::edit_undo, {}}, {cmd::edit_redo, {}}, {0, {}}, {cmd::edit_cut, {}},
                       {cmd::edit_copy, {}}, {cmd::edit_paste, {}}, {0, {}}, {32949, {}}, {32950, {}},
                       {32951, {}}, {32952, {}}, {32953, {}}, {38777, {}}}};
        // clang-format on
        MenuSpec score{QString::fromUtf8("曲谱(&C)"),
                       // clang-format off
                       {{32942, {}}, {32943, {}}, {33107, {}}, {33135, {}}, {33136, {}}, {0, {}},
                        {32944, {}}, {33124, {}}, {33114, {}}, {33126, {}}, {0, {}}, {33132, {}},
                        {33133, {}}, {33134, {}}, {0, {}}, {32878, {}}, {32879, {}}, {32880, {}}, {0, {}},
                        {32937, {}}, {33118, {}}, {33119, {}}}};
        // clang-format on
        MenuSpec tools{QString::fromUtf8("工具(&T)"),
                       {{cmd::ring_tone, QString::fromUtf8("手机铃声生成器")}, {33137, {}}}};
        MenuSpec play{QString::fromUtf8("演奏(&P)"), {{32908, {}}, {32910, {}}, {32909, {}}, {32911, {}}}};
        return {file_menu("曲谱(&F)", true), edit, score, play, tools, view_menu(), settings_menu(), help_menu()};
    }
    case 169: {
        // The -2 entry is a placeholder, not a command: command_text(-2) is empty, so whoever
        // builds the menu has to recognise negative values before looking up a text.
        MenuSpec view{QString::fromUtf8("查看(&V)"),
                      // clang-format off
                      {{cmd::single_page, {}}, {-2, {}}, {cmd::magnifier, {}}, {0, {}}, {cmd::view_toolbar, {}},
                       {cmd::view_status_bar, {}}}};
        // clang-format on
        return {file_menu("曲谱(&F)", true), view, settings_menu(), help_menu()};
    }
    default:
        // An unknown id gives an empty list, not an error.
        return {};
    }
}

// The title comes unstripped from command_text. That works because these two entries have neither
// a mnemonic nor a shortcut; one added to them would show up in the title.
MenuSpec popup_menu(int menu_id)
{
    MenuSpec m;
    if (menu_id == 164) {
        m.title = command_text(cmd::multi_page);
        // Listed one by one because 32929 lies inside the span and has no text; a loop from 32926
        // to 32931 would add a blank item.
        for (int c : {32926, 32927, 32928, 32930, 32931})
            m.items.push_back({c, {}});
    } else if (menu_id == 171) {
        m.title = command_text(cmd::tempo_factor);
        // Eight consecutive ids in steps of 0.25, from 32955 for "x 0.25" to 32962 for "x 2.00".
        for (int c = 32955; c <= 32962; ++c)
            m.items.push_back({c, {}});
    }
    // For other ids both title and items are empty.
    return m;
}

std::vector<int> toolbar_buttons(int toolbar)
{
    std::vector<int> b;
    // Appends both ends and everything between, so range(32827, 32829) adds three buttons. It
    // writes to b by reference, after whatever is already there, so the order of the calls is the
    // order of the buttons.
    auto range = [&b](int first, int last) {
        for (int c = first; c <= last; ++c)
            b.push_back(c);
    };
    switch (toolbar) {
    case 120:
        // 37223 to 37226 are the script_* constants of cmd.
        b = {cmd::file_new,
             cmd::file_open,
             cmd::file_save,
             0,
             cmd::edit_cut,
             cmd::edit_copy,
             cmd::edit_paste,
             cmd::edit_undo,
             cmd::edit_redo,
             0,
             cmd::edit_find,
             cmd::edit_repeat,
             cmd::edit_find_previous,
             cmd::edit_replace,
             0,
             37223,
             37224,
             37225,
             37226,
             0,
             cmd::file_print,
             cmd::app_about};
        break;
    case 128:
        // 38773, 38774 and 32905 are score_parameters, track_settings and display_parameters.
        // tempo_edit and tempo_spin have no text, so command_tip returns nothing for them and a
        // tip has to come from elsewhere.
        b = {cmd::file_new,
             cmd::file_open,
             cmd::file_save,
             0,
             cmd::edit_cut,
             cmd::edit_copy,
             cmd::edit_paste,
             cmd::edit_undo,
             cmd::edit_redo,
             0,
             38773,
             38774,
             32905,
             0,
             33118,
             33119,
             0,
             32949,
             32950,
             32951,
             32952,
             32953,
             38777,
             0,
             32908,
             32909,
             32910,
             32911,
             cmd::tempo_edit,
             cmd::tempo_spin,
             cmd::tempo_factor,
             0,
             cmd::ring_tone};
        break;
    case 156:
        // 32889, 32888 and 32890 are single_page, magnifier and multi_page. zoom_combo has no text
        // of its own.
        b = {32905, 32889, 32888, cmd::zoom_combo, 32890, 0, cmd::file_print, cmd::page_help};
        break;
    case 125:
        b = {32789, 32915, 32916, 0, 33132, 33133, 33134, 0, 32944, 33124, 33114, 33126};
        break;
    case 118:
        // Notes and rests are separate ranges because 32797 between them has no text. The bar ends
        // up with 18 buttons: seven notes, seven rests, three dots and the grace note.
        range(32790, 32796);
        range(32798, 32804);
        range(32827, 32829);
        b.push_back(32809);
        break;
    case 127:
        // The ranges are deliberately out of numeric order: the dots (32830 to 32832) stand before
        // the octave buttons (32822 to 32826). Merging them into one ascending range would
        // rearrange the bar.
        range(32781, 32788);
        range(32815, 32821);
        range(32830, 32832);
        range(32822, 32826);
        b.push_back(32833);
        break;
    case 141:
        // One pluck button, 32840, followed by the 25 numbered ids whose labels command_text
        // computes.
        range(32840, 32865);
        break;
    case 143:
        b = {32878, 32879, 32880, 33110};
        break;
    case 154:
        b = {33000, 33001, 33002, 33003, 33004, 33005, 0, 33006, 33007, 33008, 33009};
        break;
    case 112:
        // The two endings have lower ids than the bar lines but follow them, so they are appended
        // separately.
        range(32764, 32770);
        b.push_back(32762);
        b.push_back(32763);
        break;
    case 122:
        range(32810, 32814);
        break;
    case 129:
        range(32866, 32874);
        break;
    default:
        break;
    }
    return b;
}

// Covers the same twelve ids as toolbar_buttons. The two switches are independent, so a new
// toolbar needs a case in both; otherwise it has buttons without a title or a title without
// buttons.
QString toolbar_title(int toolbar)
{
    switch (toolbar) {
    case 120:
        return QString::fromUtf8("脚本编辑");
    case 128:
        return QString::fromUtf8("屏幕编辑");
    case 156:
        return QString::fromUtf8("页面视图");
    case 125:
        return QString::fromUtf8("编辑工具");
    case 118:
        return QString::fromUtf8("五线谱");
    case 127:
        return QString::fromUtf8("简谱");
    case 141:
        return QString::fromUtf8("品位");
    case 143:
        return QString::fromUtf8("和弦与注解");
    case 154:
        return QString::fromUtf8("吉他技巧");
    case 112:
        return QString::fromUtf8("小节线");
    case 122:
        return QString::fromUtf8("变音记号");
    case 129:
        return QString::fromUtf8("横梁与连音");
    default:
        return {};
    }
}

// Returns a reference to a table that lives until the program ends, so callers may keep it. A
// command's keys are alternatives, and since the first one serves as the menu hint, reordering
// them changes what the user sees. Commands such as find and replace show a shortcut in their text
// but have no entry here.
const std::vector<Accelerator>& accelerator_table()
{
    using K = QKeySequence;
    static const std::vector<Accelerator> table = {
        {cmd::file_new, {K(Qt::CTRL | Qt::Key_N)}},
        {cmd::file_open, {K(Qt::CTRL | Qt::Key_O)}},
        {cmd::file_save, {K(Qt::CTRL | Qt::Key_S)}},
        {cmd::file_print, {K(Qt::CTRL | Qt::Key_P)}},
        {cmd::edit_copy, {K(Qt::CTRL | Qt::Key_C), K(Qt::CTRL | Qt::Key_Insert)}},
        {cmd::edit_cut, {K(Qt::CTRL | Qt::Key_X), K(Qt::SHIFT | Qt::Key_Delete)}},
        {cmd::edit_paste, {K(Qt::CTRL | Qt::Key_V), K(Qt::SHIFT | Qt::Key_Insert)}},
        {cmd::edit_undo, {K(Qt::CTRL | Qt::Key_Z), K(Qt::ALT | Qt::Key_Backspace)}},
        {cmd::edit_redo, {K(Qt::CTRL | Qt::Key_Y)}},
        {cmd::tool_select, {K(Qt::Key_F5)}},
        {cmd::tool_insert, {K(Qt::Key_F6)}},
        {cmd::tool_modify, {K(Qt::Key_F7)}},
        {cmd::tool_delete, {K(Qt::Key_F8)}},
        {cmd::tool_lyrics, {K(Qt::Key_F9)}},
        {cmd::previous_pane, {K(Qt::SHIFT | Qt::Key_F6)}},
        // The main keyboard's Enter and the keypad's.
        {cmd::keyboard_input,
         {K(Qt::CTRL | Qt::Key_Return), K(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))}},
    };
    return table;
}
