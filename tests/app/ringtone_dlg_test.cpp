// The ring-tone generator and its text window: the controls, a conversion of
// the caret's voice into a window beside the generator, saving the exact
// bytes, and printing pages.
#include "app/dialogs/ringtone_dlg.h"

#include "app/app_prompts.h"
#include "app_test_support.h"
#include "editing/score_input_commands.h"
#include "engine/edit_state.h"
#include "platform/device_context_recording.h"
#include "platform/gbk.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// A null or non-button widget gives a placeholder text, so a missing control shows up as a failed
// comparison and not as a crash.
QString caption(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return QStringLiteral("<no button>");
}

TEST(RingToneDlg, GeneratorControlsAndCaptions)
{
    CRingToneDlg d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("手机铃声输出"));
    const std::pair<int, const char*> buttons[] = {
        {CRingToneDlg::IDC_WHOLE_VOICE, "当前编辑音轨"},
        {CRingToneDlg::IDC_SELECTION, "选中的音符"},
        {CRingToneDlg::IDC_CONVERT, "开始转换"},
        {CRingToneDlg::IDOK, "退出"},
    };
    for (const auto& [id, text] : buttons) {
        SCOPED_TRACE(id);
        EXPECT_EQ(caption(d.control(id)), QString::fromUtf8(text));
    }
    EXPECT_EQ(d.findChild<QGroupBox*>()->title(), QStringLiteral("转换内容"));
    EXPECT_EQ(d.findChild<QLabel*>()->text(), QStringLiteral("手机型号"));
    // The whole voice is the initial choice, so a conversion without further clicks ignores the
    // selection.
    EXPECT_TRUE(static_cast<QRadioButton*>(d.control(CRingToneDlg::IDC_WHOLE_VOICE))->isChecked());
    auto* models = static_cast<QComboBox*>(d.control(CRingToneDlg::IDC_MODEL));
    QStringList entries;
    for (int i = 0; i < models->count(); ++i)
        entries << models->itemText(i);
    // The order of the entries matters, not just their texts: the conversion tests pick a model by
    // its index in this list.
    EXPECT_EQ(entries.join('|'),
              QStringLiteral("Nokia(诺基亚)3210/3310/8250|Siemens(西门子)C25/C2588/3508i/3518i|"
                             "Motorola(摩托罗拉)V998++/V3688X/L2000i/T189|"
                             "Ericsson(爱立信)GH398以后所有机型"));
    EXPECT_EQ(models->currentIndex(), 0);
    EXPECT_EQ(d.text_window(), nullptr);
}

TEST(RingToneDlg, TextWindowControlsAndNoDefaultButton)
{
    CRingTextDlg d;
    // The text has to be set before OnInitDialog, which carries it into the box. The box reports
    // CRLF as a single line feed, while the leading blanks must survive.
    d.m_strText = "  a\r\nb";
    d.OnInitDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("铃声文本"));
    const std::pair<int, const char*> buttons[] = {
        {CRingTextDlg::IDC_SAVE, "保存"},
        {CRingTextDlg::IDC_PRINT, "打印"},
        {CRingTextDlg::IDOK, "退出"},
    };
    for (const auto& [id, text] : buttons) {
        SCOPED_TRACE(id);
        EXPECT_EQ(caption(d.control(id)), QString::fromUtf8(text));
        auto* b = static_cast<QPushButton*>(d.control(id));
        // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them;
        // both flags must therefore be off.
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    EXPECT_EQ(static_cast<QPlainTextEdit*>(d.control(CRingTextDlg::IDC_TEXT))->toPlainText(), QStringLiteral("  a\nb"));
}

// Builds a note with a single head. head_count has to agree with the heads vector, and the length
// is set on both the head and the symbol.
SymbolRecord quarter(int pitch)
{
    SymbolRecord s;
    s.type = NOTE;
    NoteHead h;
    h.pitch = pitch;
    h.length = 48;
    s.heads.push_back(h);
    s.head_count = 1;
    s.length = 48;
    return s;
}

// Gives each test a first voice of three quarter notes and a GBK title. Pitches 16, 17 and 18 come
// out as C, D and E in the converted text.
class RingToneConvert : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        voice_symbols[0] = {quarter(16), quarter(17), quarter(18)};
        // The count is kept apart from the symbol vector, so it must be changed along with it.
        voice_table[0].symbol_count = 3;
        lorv::gbk_copy(tune_info.t[0], tune_field_capacity, lorv::utf8_to_gbk("茉莉花"));
    }
};

TEST_F(RingToneConvert, EachConversionOpensAWindowBesideTheGenerator)
{
    CRingToneDlg d;
    d.move(100, 80);
    d.show();
    auto* models = static_cast<QComboBox*>(d.control(CRingToneDlg::IDC_MODEL));
    // Index 2 writes the notes as C4 D4 E4, and index 0 further down writes them as 4c2 4d2 4e2,
    // which shows that the choice is read anew at each conversion.
    models->setCurrentIndex(2);
    d.OnConvert();
    CRingTextDlg* first = d.text_window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    // QRect::right() is the last column inside the frame, so one more is the first column beside
    // it.
    EXPECT_EQ(first->pos().x(), d.frameGeometry().right() + 1);
    // 29 bytes are 22 blanks, three two-byte characters and the carriage return that ends the
    // title line.
    EXPECT_EQ(first->m_strText.substr(0, 29), std::string(22, ' ') + lorv::utf8_to_gbk("茉莉花") + "\r");
    EXPECT_NE(first->m_strText.find("C4   D4   E4   \r\n"), std::string::npos);

    models->setCurrentIndex(0);
    d.OnConvert();
    // The second conversion opens a new window and leaves the first one on screen; text_window()
    // then gives the newest.
    ASSERT_NE(d.text_window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_NE(d.text_window()->m_strText.find("4c2   4d2   4e2   \r\n"), std::string::npos);
}

// The text window's picture shows the centred Chinese title in the box. Set
// LORV_RING_SHOT to a file name to keep the picture.
TEST_F(RingToneConvert, TextWindowShowsTheText)
{
    CRingToneDlg d;
    d.show();
    d.OnConvert();
    CRingTextDlg* window = d.text_window();
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    if (const QByteArray keep = qgetenv("LORV_RING_SHOT"); !keep.isEmpty()) {
        shot.save(QString::fromLocal8Bit(keep));
        d.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral(".generator.png"));
    }
    auto* box = window->control(CRingTextDlg::IDC_TEXT);
    // Covers the left half of the box's first text line, inset a little to stay off the border.
    // The box's position counts from its parent, so the rectangle fits the picture as long as the
    // box is a direct child of the window.
    const QRect first_line(box->x() + 4, box->y() + 2, box->width() / 2, 24);
    int dark = 0;
    for (int y = first_line.top(); y < first_line.bottom(); ++y)
        for (int x = first_line.left(); x < first_line.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 96;
    EXPECT_GT(dark, 20) << "no text in the box";
    EXPECT_TRUE(
        static_cast<QPlainTextEdit*>(box)->toPlainText().startsWith(QString(22, ' ') + QStringLiteral("茉莉花\n")));
}

TEST_F(RingToneConvert, TextOfTheWholeVoiceOrItsSelection)
{
    struct Case {
        const char* what;
        int edit_row, sel_start, sel_end;
        bool whole;
        const char* tokens;
    };
    // With no caret row the whole-voice choice falls back to the first voice, while the selection
    // choice has nothing to take and gives an empty note line.
    const Case cases[] = {
        {"no caret row, whole first voice", -1, -1, -1, true, "c    d    e    "},
        {"no caret row, no selection", -1, -1, -1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditState.EditRow = c.edit_row;
        EditState.SelStart = c.sel_start;
        EditState.SelEnd = c.sel_end;
        const std::string text = ring_tone_text(3, c.whole);
        // The notes are the line after the first blank line, up to the next line break. Trailing
        // blanks are compared too, since each token here is padded to five characters: "c" gets
        // four blanks.
        const std::size_t start = text.find("\r\n\r\n") + 4;
        EXPECT_EQ(text.substr(start, text.find("\r\n", start) - start), c.tokens);
    }
    // The model list has indexes 0 to 3, so the values on either side of it must give an empty
    // text.
    EXPECT_EQ(ring_tone_text(4, true), "");
    EXPECT_EQ(ring_tone_text(-1, true), "");
}

TEST_F(RingToneConvert, TextOfTheCaretRowsVoiceAndSelection)
{
    const std::string script =
        "%LORV2\r\nX:1\r\nT:" + lorv::utf8_to_gbk("茉莉花") + "\r\nM:4/4\r\nL:1/4\r\nK:C\r\nC D E F | G A B c |\r\n";
    // The script replaces the fixture's three notes with two bars of four, all laid out on one
    // line.
    ASSERT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
    lorv::RecordingDeviceContext dc;
    // The row is checked after drawing, because the cases below reach the voice through caret row
    // 0.
    draw_continuous(dc);
    ASSERT_EQ(EditRowVoice(0), 0);
    // Selections are given relative to this offset. At d stands C, then D, E, F, the bar at d + 4,
    // G at d + 5, and so on.
    const int d = DisplayOffset(0);
    struct Case {
        const char* what;
        int sel_start, sel_end;
        bool whole;
        const char* tokens;
    };
    // The end of a selection is exclusive: d + 1 to d + 3 gives D and E but not F. From d + 3 to d
    // + 6 there are F, the bar and G, and the bar yields no token. Equal ends mean the symbol at
    // the caret, so d + 5 alone gives G.
    const Case cases[] = {
        {"whole voice, the selection ignored", d + 1, d + 3, true, "c    d    e    f    g    a    b    +c   "},
        {"the selected symbols", d + 1, d + 3, false, "d    e    "},
        {"a bar in the selection is skipped", d + 3, d + 6, false, "f    g    "},
        {"the caret's symbol", d + 5, d + 5, false, "g    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caret and the selection are not arguments; ring_tone_text takes them from the shared
        // EditState, so they must be set before the call.
        EditState.EditRow = 0;
        EditState.SelStart = c.sel_start;
        EditState.SelEnd = c.sel_end;
        const std::string text = ring_tone_text(3, c.whole);
        EXPECT_EQ(text.substr(0, 22), std::string(22, ' '));
        const std::size_t start = text.find("\r\n\r\n") + 4;
        EXPECT_EQ(text.substr(start, text.find("\r\n", start) - start), c.tokens);
    }
}

TEST(RingToneCommand, IsAScoreViewCommand)
{
    register_ring_tone_command();
    // Registering a second time must do no harm and leave the command working.
    register_ring_tone_command();
    // Both flags start as false, so enabled has to be set by the update itself.
    bool enabled = false, checked = false;
    EXPECT_TRUE(ScoreCommandUpdate(32887, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
}

TEST(RingTextSave, WritesTheExactBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tone.txt"));
    // The file starts out longer than either text, so leftover bytes would show if saving did not
    // cut it to the new length.
    write_bytes(path, std::string(500, 'x'));
    CRingTextDlg d;
    // The zero byte inside the first text needs the explicit length of 3, or the literal would end
    // after "a". The empty text must still leave a file, of zero bytes.
    const std::string texts[] = {
        std::string(10, ' ') + lorv::utf8_to_gbk("铃声") + "\r\n\r\n4c2   \r\n" + std::string("a\0b", 3),
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        d.m_strText = text;
        ASSERT_TRUE(d.SaveTo(path));
        EXPECT_EQ(read_bytes(path), text);
    }
    EXPECT_TRUE(files_starting(dir.path(), QStringLiteral("CRE")).isEmpty());

    d.m_strText = "abc";
    // Saving into a folder that does not exist must report failure and create nothing.
    EXPECT_FALSE(d.SaveTo(dir.filePath(QStringLiteral("missing/tone.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/tone.txt"))));
}

TEST(RingTextPrint, PagesOnAPrinter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string long_text;
    for (int i = 0; i < 400; ++i)
        long_text += "4c2   4d2   4e2\r\n";
    struct Case {
        const char* what;
        std::string text;
        int pages;
    };
    // A negative page count means "at least two", because the exact number for 400 lines depends
    // on the font and the page. Zero means that printing never starts, so no PDF file may appear
    // either.
    const Case cases[] = {
        {"empty text starts no document", "", 0},
        {"short text on one page", std::string(20, ' ') + lorv::utf8_to_gbk("茉莉花") + "\r\n\r\n4c2", 1},
        {"a long text breaks into pages", long_text, -2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::number(n++) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A5));
        const int pages = PrintRingTextTo(printer, c.text);
        if (c.pages >= 0)
            EXPECT_EQ(pages, c.pages);
        else
            EXPECT_GE(pages, 2);
        EXPECT_EQ(QFile::exists(path), c.pages != 0);
    }

    SCOPED_TRACE("a printer that refuses the text");
    // The message handler holds a reference to this vector. It is declared before the scoped
    // prompts, so it outlives them.
    std::vector<QString> told;
    AppPrompts p;
    p.message = [&told](const QString& text, MessageKind) { told.push_back(text); };
    ScopedAppPrompts prompts(std::move(p));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("no such folder/ring.pdf")));
    // A failed print returns -1 and tells the user exactly once, through the replaced prompt.
    EXPECT_EQ(PrintRingTextOn(printer, "4c2"), -1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("打印失败"))) << told[0].toStdString();
    told.clear();
    // The same printer object works again once it has a path it can write to, and success gives
    // the page count without a message.
    printer.setOutputFileName(dir.filePath(QStringLiteral("ring.pdf")));
    EXPECT_EQ(PrintRingTextOn(printer, "4c2"), 1);
    EXPECT_TRUE(told.empty());
}

}   // namespace
