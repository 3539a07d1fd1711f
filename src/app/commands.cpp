#include "commands.h"

#include "app/dialogkeys.h"
#include "app/narration.h"
#include "common/announcer.h"
#include "common/images.h"
#include "editor/editcommands.h"
#include "editor/formatting.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "transport/timemarklinks.h"
#include "transport/transport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

#include <initializer_list>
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

// Whether the command reads or changes the transcript: one still loading is then read whole before it runs.
// Commands that neither read nor change it, or that replace it whole, do not wait for it.
enum class Text { Aside, Whole };

// Whether the command's key also acts while another window of the program (a file dialog, the date-time
// window) is in front.
enum class InDialogs { No, Yes };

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
    Text needs;
    InDialogs inDialogs;
    // Media keys and headset buttons that reach the focused window and do the same; the menus show only `key`.
    std::initializer_list<QKeyCombination> mediaKeys;
    void (*run)(const CommandTargets &);
};

constexpr QKeyCombination NoKey;

// 【, the position label's text, 】: what the typist sees is what goes into the transcript.
void insertShownPosition(const CommandTargets &t)
{
    t.editor.pasteText(QStringLiteral("【") + t.transport.shownPosition() + QStringLiteral("】"));
}

// F7: without a recording there is no time to put in, and the brackets alone would only litter the text.
void insertPositionByKey(const CommandTargets &t)
{
    if (t.transport.state().mediaLoaded != 1) {
        t.announcer.announce(Narration::noMediaPhrase());
        return;
    }
    insertShownPosition(t);
    t.announcer.announce(Narration::insertedPhrase(t.transport.shownPosition()));
}

// clang-format off
const Command Commands[] = {
    {"newTranscript", u"新建文本", Qt::CTRL | Qt::Key_N, u"新建文本", ":/toolbar1/00.png", Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.document.newTranscript(); }},
    {"openTranscript", u"打开文本", Qt::CTRL | Qt::Key_O, u"打开文本", ":/toolbar1/01.png", Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.document.openTranscript(); }},
    {"saveTranscript", u"保存", Qt::CTRL | Qt::Key_S, u"保存文本", ":/toolbar1/02.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.document.saveTranscript(); }},
    {"saveTranscriptAs", u"另存为", NoKey, u"另存文本", ":/toolbar1/03.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.document.saveTranscriptAs(); }},
    {"exitProgram", u"退出", Qt::CTRL | Qt::Key_Q, nullptr, nullptr, Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.window.exitProgram(); }},

    {"redoEdit", u"重做", NoKey, u"重做", ":/toolbar1/04.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { editor::redoEdit(&t.editor); }},
    {"undoEdit", u"撤销", NoKey, u"撤销", ":/toolbar1/05.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { editor::undoEdit(&t.editor); }},
    {"cutEdit", u"剪切", NoKey, u"剪切", ":/toolbar1/06.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { editor::cutEdit(&t.editor); }},
    {"copyEdit", u"复制", NoKey, u"复制", ":/toolbar1/07.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { editor::copyEdit(&t.editor); }},
    {"pasteEdit", u"粘贴", NoKey, u"粘贴", ":/toolbar1/08.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { editor::pasteEdit(&t.editor); }},
    {"insertDivider", u"插入分割线", NoKey, u"插入横线", ":/toolbar2/5.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { editor::insertDivider(&t.editor); }},
    {"insertPosition", u"插入当前时间秒数", NoKey, u"插入当前秒数", ":/toolbar2/4.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { insertShownPosition(t); }},

    {"openMedia", u"打开音频", NoKey, u"打开音频", ":/toolbar1/09.png", Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.openMedia(); }},
    // Play and Pause both toggle: headsets send them in turn whatever the program's state, so every press
    // must change it.
    {"togglePlayPause", u"播放/暂停", Qt::Key_F4, nullptr, nullptr, Check::None, Text::Aside, InDialogs::Yes, {Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPlay, Qt::Key_MediaPause},
        [](const CommandTargets &t) { t.transport.togglePlayPause(); }},
    {"playButton", u"播放", NoKey, u"播放", ":/toolbar1/10.png", Check::Shows, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.togglePlayPause(); }},
    {"pauseButton", u"暂停", NoKey, u"暂停", ":/toolbar1/11.png", Check::Shows, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.togglePlayPause(); }},
    {"jumpBack", u"快退5秒", Qt::Key_F5, u"快退5秒", ":/toolbar1/12.png", Check::None, Text::Aside, InDialogs::Yes, {Qt::Key_MediaPrevious},
        [](const CommandTargets &t) { t.transport.jumpBack(); }},
    {"jumpForward", u"快进5秒", Qt::Key_F6, u"快进5秒", ":/toolbar1/13.png", Check::None, Text::Aside, InDialogs::Yes, {Qt::Key_MediaNext},
        [](const CommandTargets &t) { t.transport.jumpForward(); }},
    {"slowDown", u"减速", Qt::Key_F8, nullptr, nullptr, Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.setSpeed(t.transport.speed() - transport::Transport::SpeedStep); }},
    {"speedUp", u"加速", Qt::Key_F9, nullptr, nullptr, Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.setSpeed(t.transport.speed() + transport::Transport::SpeedStep); }},
    {"normalSpeed", u"正常速度", Qt::CTRL | Qt::Key_F9, nullptr, nullptr, Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.setSpeed(1.0); }},
    {"goToTimeMark", u"跳到光标处的时间", Qt::CTRL | Qt::Key_J, nullptr, nullptr, Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) {
            if (const std::optional<int> positionMs = transport::timeMarkBeforeCaret(t.editor))
                t.transport.seekTo(*positionMs);
        }},
    {"toggleVoiceEnhanced", u"人声增强", Qt::CTRL | Qt::Key_R, nullptr, nullptr, Check::Shows, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.transport.setVoiceEnhanced(!t.transport.voiceEnhanced()); }},

    {"toggleBold", u"粗体", Qt::CTRL | Qt::Key_B, u"粗体", ":/toolbar2/0.png", Check::Flips, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.formatting.applyFormatToSelection(); }},
    {"toggleItalic", u"斜体", Qt::CTRL | Qt::Key_I, u"斜体", ":/toolbar2/1.png", Check::Flips, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.formatting.applyFormatToSelection(); }},
    {"toggleUnderline", u"下划线", Qt::CTRL | Qt::Key_U, u"下划线", ":/toolbar2/2.png", Check::Flips, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.formatting.applyFormatToSelection(); }},
    {"openDateTimeWindow", u"插入日期时间", Qt::CTRL | Qt::SHIFT | Qt::Key_D, u"插入日期时间", ":/toolbar2/3.png", Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.window.openDateTimeWindow(); }},
    {"toggleAlwaysOnTop", u"总在最前", Qt::CTRL | Qt::Key_T, u"总在最前", ":/toolbar2/7.png", Check::Flips, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.window.toggleAlwaysOnTop(); }},

    {"openVersionWindow", u"检查新版本", NoKey, nullptr, nullptr, Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.window.openVersionWindow(); }},
    {"openHelpWindow", u"帮助文档", NoKey, u"帮助", ":/toolbar2/6.png", Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.window.openHelpWindow(); }},
    // Keys without a menu item or a button. F7 is its own action, so that the menu item shows no key.
    {"insertPositionByKey", u"插入当前时间秒数", Qt::Key_F7, nullptr, nullptr, Check::None, Text::Whole, InDialogs::Yes, {},
        [](const CommandTargets &t) { insertPositionByKey(t); }},
    {"openGoToTimeWindow", u"跳转到时间", Qt::CTRL | Qt::Key_G, nullptr, nullptr, Check::None, Text::Aside, InDialogs::No, {},
        [](const CommandTargets &t) { t.window.openGoToTimeWindow(); }},
    {"focusFontBox", u"字体", Qt::CTRL | Qt::Key_D, nullptr, nullptr, Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.formatting.focusFontBox(); }},
    {"focusSizeBox", u"字号", Qt::CTRL | Qt::SHIFT | Qt::Key_P, nullptr, nullptr, Check::None, Text::Whole, InDialogs::No, {},
        [](const CommandTargets &t) { t.formatting.focusSizeBox(); }},
};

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
        "slowDown", "speedUp", "normalSpeed", "goToTimeMark", nullptr, "toggleVoiceEnhanced"}},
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

const Command *commandOf(const QAction *action)
{
    const int row = action->data().toInt();
    return row >= 0 && row < int(std::size(Commands)) ? &Commands[row] : nullptr;
}

} // namespace

CommandTable::CommandTable(const CommandTargets &targets, QObject *parent)
    : QObject(parent)
    , m_targets(targets)
{
    for (int row = 0; row < int(std::size(Commands)); ++row) {
        const Command &c = Commands[row];
        auto *action = new QAction(QString::fromUtf16(c.text), this);
        action->setObjectName(QString::fromLatin1(c.name));
        action->setData(row);
        QList<QKeySequence> keys;
        if (c.key != NoKey)
            keys.append(QKeySequence(c.key));
        for (QKeyCombination key : c.mediaKeys)
            keys.append(QKeySequence(key));
        if (!keys.isEmpty()) {
            action->setShortcuts(keys);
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
    connect(&m_targets.transport, &transport::Transport::playingChanged, this, &CommandTable::showPlaying);
    connect(&m_targets.transport, &transport::Transport::voiceEnhancedChanged,
        action(QStringLiteral("toggleVoiceEnhanced")), &QAction::setChecked);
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
    if (c->needs == Text::Whole)
        m_targets.document.finishLoading();
    c->run(m_targets);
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

void CommandTable::installKeys(QWidget &window)
{
    // A key works only through an action in the window; the menus and toolbars hold the others.
    QList<QAction *> relayed;
    for (QAction *a : std::as_const(m_actions)) {
        if (!a->shortcut().isEmpty() && a->associatedObjects().isEmpty())
            window.addAction(a);
        if (const Command *c = commandOf(a); c && c->inDialogs == InDialogs::Yes)
            relayed.append(a);
    }
    new DialogKeyRelay(window, relayed);
}

void CommandTable::showPlaying(bool playing)
{
    action(QStringLiteral("playButton"))->setChecked(playing);
    action(QStringLiteral("pauseButton"))->setChecked(!playing);
}

} // namespace app
