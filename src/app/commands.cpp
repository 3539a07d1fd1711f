#include "commands.h"

#include "app/dialogkeys.h"
#include "app/mainwindow.h"
#include "app/narration.h"
#include "common/announcer.h"
#include "common/images.h"
#include "editor/editcommands.h"
#include "editor/formatting.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "transport/gototimewindow.h"
#include "transport/timemarklinks.h"
#include "transport/transport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <iterator>

namespace app {

namespace {

// How a command's toolbar button uses its check state.
enum class Check {
    None,
    // Flips at every click, before the command reads it (bold, 总在最前).
    Flips,
    // Shows a state the command sets; a click alone does not change it (播放, 暂停).
    Shows,
};

struct Command
{
    const char *name;
    // The menu item's text; for a command without one, what its button is called.
    const char16_t *text;
    QKeyCombination key;
    // The toolbar button's tooltip and image, when it has a button.
    const char16_t *toolTip;
    const char *image;
    Check check;
    void (*run)(MainWindow &);
};

constexpr QKeyCombination NoKey;

// clang-format off
const Command Commands[] = {
    {"newTranscript", u"新建文本", Qt::CTRL | Qt::Key_N, u"新建文本", ":/toolbar1/00.png", Check::None,
        [](MainWindow &w) { w.document().newTranscript(); }},
    {"openTranscript", u"打开文本", Qt::CTRL | Qt::Key_O, u"打开文本", ":/toolbar1/01.png", Check::None,
        [](MainWindow &w) { w.document().openTranscript(); }},
    {"saveTranscript", u"保存", Qt::CTRL | Qt::Key_S, u"保存文本", ":/toolbar1/02.png", Check::None,
        [](MainWindow &w) { w.document().saveTranscript(); }},
    {"saveTranscriptAs", u"另存为", NoKey, u"另存文本", ":/toolbar1/03.png", Check::None,
        [](MainWindow &w) { w.document().saveTranscriptAs(); }},
    {"exitProgram", u"退出", Qt::CTRL | Qt::Key_Q, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.exitProgram(); }},

    {"redoEdit", u"重做", NoKey, u"重做", ":/toolbar1/04.png", Check::None,
        [](MainWindow &w) { editor::redoEdit(&w.editor()); }},
    {"undoEdit", u"撤销", NoKey, u"撤销", ":/toolbar1/05.png", Check::None,
        [](MainWindow &w) { editor::undoEdit(&w.editor()); }},
    {"cutEdit", u"剪切", NoKey, u"剪切", ":/toolbar1/06.png", Check::None,
        [](MainWindow &w) { editor::cutEdit(&w.editor()); }},
    {"copyEdit", u"复制", NoKey, u"复制", ":/toolbar1/07.png", Check::None,
        [](MainWindow &w) { editor::copyEdit(&w.editor()); }},
    {"pasteEdit", u"粘贴", NoKey, u"粘贴", ":/toolbar1/08.png", Check::None,
        [](MainWindow &w) { editor::pasteEdit(&w.editor()); }},
    {"insertDivider", u"插入分割线", NoKey, u"插入横线", ":/toolbar2/5.png", Check::None,
        [](MainWindow &w) { editor::insertDivider(&w.editor()); }},
    {"insertPosition", u"插入当前时间秒数", NoKey, u"插入当前秒数", ":/toolbar2/4.png", Check::None,
        [](MainWindow &w) { w.editor().pasteText(w.transport().positionInsertion()); }},

    {"openMedia", u"打开音频", NoKey, u"打开音频", ":/toolbar1/09.png", Check::None,
        [](MainWindow &w) { w.transport().openMedia(); }},
    {"togglePlayPause", u"播放/暂停", Qt::Key_F4, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.transport().togglePlayPause(); }},
    {"playButton", u"播放", NoKey, u"播放", ":/toolbar1/10.png", Check::Shows,
        [](MainWindow &w) { w.transport().togglePlayPause(); }},
    {"pauseButton", u"暂停", NoKey, u"暂停", ":/toolbar1/11.png", Check::Shows,
        [](MainWindow &w) { w.transport().togglePlayPause(); }},
    {"jumpBack", u"快退5秒", Qt::Key_F5, u"快退5秒", ":/toolbar1/12.png", Check::None,
        [](MainWindow &w) { w.transport().jumpBack(); }},
    {"jumpForward", u"快进5秒", Qt::Key_F6, u"快进5秒", ":/toolbar1/13.png", Check::None,
        [](MainWindow &w) { w.transport().jumpForward(); }},
    {"slowDown", u"减速", Qt::Key_F8, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.transport().slowDown(); }},
    {"speedUp", u"加速", Qt::Key_F9, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.transport().speedUp(); }},
    {"normalSpeed", u"正常速度", Qt::CTRL | Qt::Key_F9, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.transport().normalSpeed(); }},
    {"goToTimeMark", u"跳到光标处的时间", Qt::CTRL | Qt::Key_J, nullptr, nullptr, Check::None,
        [](MainWindow &w) {
            if (const std::optional<int> positionMs = transport::timeMarkBeforeCaret(w.editor()))
                w.transport().seekTo(*positionMs);
        }},

    {"toggleBold", u"粗体", Qt::CTRL | Qt::Key_B, u"粗体", ":/toolbar2/0.png", Check::Flips,
        [](MainWindow &w) { w.formatting().applyFormatToSelection(); }},
    {"toggleItalic", u"斜体", Qt::CTRL | Qt::Key_I, u"斜体", ":/toolbar2/1.png", Check::Flips,
        [](MainWindow &w) { w.formatting().applyFormatToSelection(); }},
    {"toggleUnderline", u"下划线", Qt::CTRL | Qt::Key_U, u"下划线", ":/toolbar2/2.png", Check::Flips,
        [](MainWindow &w) { w.formatting().applyFormatToSelection(); }},
    {"openDateTimeWindow", u"插入日期时间", Qt::CTRL | Qt::SHIFT | Qt::Key_D, u"插入日期时间", ":/toolbar2/3.png", Check::None,
        [](MainWindow &w) { w.openDateTimeWindow(); }},
    {"toggleAlwaysOnTop", u"总在最前", Qt::CTRL | Qt::Key_T, u"总在最前", ":/toolbar2/7.png", Check::Flips,
        [](MainWindow &w) { w.toggleAlwaysOnTop(); }},

    {"openVersionWindow", u"检查新版本", NoKey, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.openVersionWindow(); }},
    {"openHelpWindow", u"帮助文档", NoKey, u"帮助", ":/toolbar2/6.png", Check::None,
        [](MainWindow &w) { w.openHelpWindow(); }},

    // Keys without a menu item or a button. F7 is its own action, so that the menu item shows no key.
    {"insertPositionByKey", u"插入当前时间秒数", Qt::Key_F7, nullptr, nullptr, Check::None,
        [](MainWindow &w) {
            // Without a recording there is no time to put in; the brackets alone would only litter the text.
            if (w.transport().state().mediaLoaded != 1) {
                w.announcer().announce(Narration::noMediaPhrase());
                return;
            }
            w.editor().pasteText(w.transport().positionInsertion());
            w.announcer().announce(Narration::insertedPhrase(w.transport().shownPosition()));
        }},
    {"openGoToTimeWindow", u"跳转到时间", Qt::CTRL | Qt::Key_G, nullptr, nullptr, Check::None,
        [](MainWindow &w) { transport::goToTimeFromWindow(w.transport(), &w); }},
    {"focusFontBox", u"字体", Qt::CTRL | Qt::Key_D, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.formatting().focusFontBox(); }},
    {"focusSizeBox", u"字号", Qt::CTRL | Qt::SHIFT | Qt::Key_P, nullptr, nullptr, Check::None,
        [](MainWindow &w) { w.formatting().focusSizeBox(); }},
};

// Commands that neither read nor change the transcript, or that replace it whole: they do not wait for one
// still loading.
const char *const AsideFromText[] = {"newTranscript", "openTranscript", "exitProgram", "openMedia",
    "togglePlayPause", "playButton", "pauseButton", "jumpBack", "jumpForward", "slowDown", "speedUp", "normalSpeed",
    "toggleAlwaysOnTop", "openVersionWindow", "openHelpWindow", "openGoToTimeWindow"};

// The transport's keys and F7 also act while another window of the program is in front.
const char *const KeysFromDialogs[] = {"togglePlayPause", "jumpBack", "jumpForward", "insertPositionByKey"};

struct Menu
{
    const char16_t *title;
    // nullptr for a separator
    std::initializer_list<const char *> items;
};

const Menu Menus[] = {
    {u"文件(&F)", {"newTranscript", "openTranscript", "saveTranscript", "saveTranscriptAs", nullptr, "exitProgram"}},
    {u"编辑(&E)", {"insertDivider", "insertPosition"}},
    {u"音频(&V)", {"openMedia", "togglePlayPause", "jumpBack", "jumpForward", nullptr,
        "slowDown", "speedUp", "normalSpeed", "goToTimeMark"}},
    {u"帮助(&H)", {"openVersionWindow", "openHelpWindow"}},
};

// The buttons in their order; nullptr for a separator, which counts in the index.
const char *const MainToolbar[] = {
    "newTranscript", "openTranscript", "saveTranscript", "saveTranscriptAs", nullptr,
    "redoEdit", "undoEdit", "cutEdit", "copyEdit", "pasteEdit", nullptr,
    "openMedia", "playButton", "pauseButton", "jumpBack", "jumpForward", nullptr,
};
const char *const FormatToolbar[] = {
    "toggleBold", "toggleItalic", "toggleUnderline", "openDateTimeWindow", "insertPosition", "insertDivider",
    nullptr, "openHelpWindow", "toggleAlwaysOnTop",
};
// clang-format on

// Media keys and headset buttons that reach the focused window do what F4, F5 and F6 do; the menus show only
// the function keys. Play and Pause both toggle: headsets send them in turn whatever the program's state, so
// every press must change it.
struct MoreKeys
{
    const char *name;
    std::initializer_list<QKeyCombination> keys;
};
const MoreKeys MediaKeys[] = {
    {"togglePlayPause", {Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPlay, Qt::Key_MediaPause}},
    {"jumpBack", {Qt::Key_MediaPrevious}},
    {"jumpForward", {Qt::Key_MediaNext}},
};

const Command *commandOf(const QAction *action)
{
    const int row = action->data().toInt();
    return row >= 0 && row < int(std::size(Commands)) ? &Commands[row] : nullptr;
}

} // namespace

CommandTable::CommandTable(MainWindow &window)
    : QObject(&window)
    , m_window(window)
{
    for (int row = 0; row < int(std::size(Commands)); ++row) {
        const Command &c = Commands[row];
        auto *action = new QAction(QString::fromUtf16(c.text), this);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setData(row);
        if (c.key != NoKey) {
            action->setShortcut(QKeySequence(c.key));
            // The key acts anywhere in the window, also in the editor, and never reaches the control.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (c.toolTip)
            action->setToolTip(QString::fromUtf16(c.toolTip));
        if (c.image) {
            action->setIcon(common::pngIcon(QString::fromLatin1(c.image)));
            action->setIconVisibleInMenu(false);
        }
        action->setCheckable(c.check != Check::None);
        connect(action, &QAction::triggered, this, [this, action, check = c.check] {
            // 播放 and 暂停 show the transport's state; a click must not flip them by itself.
            if (check == Check::Shows)
                action->setChecked(!action->isChecked());
            run(action);
        });
        m_actions.append(action);
    }
    for (const MoreKeys &more : MediaKeys) {
        QAction *a = action(QString::fromLatin1(more.name));
        QList<QKeySequence> keys = a->shortcuts();
        for (QKeyCombination key : more.keys)
            keys.append(QKeySequence(key));
        a->setShortcuts(keys);
    }
}

QAction *CommandTable::action(const QString &name) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

void CommandTable::run(QAction *action)
{
    const Command *c = action ? commandOf(action) : nullptr;
    if (!c)
        return;
    const auto aside = [c](const char *name) { return qstrcmp(name, c->name) == 0; };
    if (std::none_of(std::begin(AsideFromText), std::end(AsideFromText), aside))
        m_window.editor().needWholeText();
    c->run(m_window);
}

void CommandTable::fillMenuBar(QMenuBar *bar) const
{
    for (const Menu &m : Menus) {
        QMenu *menu = bar->addMenu(QString::fromUtf16(m.title));
        for (const char *name : m.items) {
            if (name)
                menu->addAction(action(QString::fromLatin1(name)));
            else
                menu->addSeparator();
        }
    }
}

void CommandTable::fillToolbar(QToolBar *toolbar, const char *const *names, int count, QList<QAction *> &buttons)
{
    for (int i = 0; i < count; ++i) {
        QAction *button = names[i] ? action(QString::fromLatin1(names[i])) : nullptr;
        if (button)
            toolbar->addAction(button);
        else
            button = toolbar->addSeparator();
        buttons.append(button);
        if (QWidget *widget = toolbar->widgetForAction(button)) {
            widget->setFocusPolicy(Qt::NoFocus);
            widget->setAccessibleName(button->toolTip());
        }
    }
}

void CommandTable::fillMainToolbar(QToolBar *toolbar)
{
    fillToolbar(toolbar, MainToolbar, int(std::size(MainToolbar)), m_mainButtons);
}

void CommandTable::fillFormatToolbar(QToolBar *toolbar)
{
    fillToolbar(toolbar, FormatToolbar, int(std::size(FormatToolbar)), m_formatButtons);
}

void CommandTable::runMainToolbarButton(int index)
{
    if (QAction *button = mainToolbarButton(index); button && !button->isSeparator())
        run(button);
}

void CommandTable::runFormatToolbarButton(int index)
{
    if (QAction *button = formatToolbarButton(index); button && !button->isSeparator())
        run(button);
}

void CommandTable::installKeys()
{
    // A key works only through an action in the window; the menus and toolbars hold the others.
    for (QAction *a : std::as_const(m_actions)) {
        if (!a->shortcut().isEmpty() && a->associatedObjects().isEmpty())
            m_window.addAction(a);
    }
    QList<QAction *> relayed;
    for (const char *name : KeysFromDialogs)
        relayed.append(action(QString::fromLatin1(name)));
    new DialogKeyRelay(m_window, relayed);
}

void CommandTable::showPlaying(bool playing)
{
    action(QStringLiteral("playButton"))->setChecked(playing);
    action(QStringLiteral("pauseButton"))->setChecked(!playing);
}

} // namespace app
