/*
 * Builds the main window's controls at fixed places in a central client widget and wires the
 * transport's display signals and the document's status texts to labels. It also carries out the
 * commands that only the window can do. Construction creates the controls and connections.
 * installCommands must follow once, to fill the toolbars and menu bar from the CommandTable and
 * hand the formatting controls to Formatting. onMainWindowCreated then applies the skin, starts
 * the update check, registers the drop target and sizes the window. Resizes of the client widget,
 * seen through this window's event filter, lay out the editor and status bar again, and closing
 * goes through the document's save question unless exitProgram has already asked it.
 */
#include "mainwindow.h"

#include "app/cellcaption.h"
#include "app/skin.h"
#include "app/statuspart.h"
#include "common/announcer.h"
#include "common/dialogs.h"
#include "common/images.h"
#include "common/look.h"
#include "common/modal.h"
#include "common/staysontop.h"
#include "editor/colorpicker.h"
#include "editor/datetimewindow.h"
#include "editor/formatting.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "transport/droprouter.h"
#include "transport/gototimewindow.h"
#include "transport/knobbutton.h"
#include "transport/seekbar.h"
#include "transport/timemarklinks.h"
#include "transport/transport.h"
#include "update/addresses.h"
#include "update/helpwindow.h"
#include "update/updatecheck.h"
#include "update/versionwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace app {

namespace {

// These toolbars are placed by setGeometry inside the client widget rather than docked, so moving
// and floating are switched off.
QToolBar *flatToolbar(const QString &name, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 15));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

// The position and length labels: purple text over the fixed captions' blanks.
QLabel *timeLabel(const QString &name, const QRect &place, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text, so a time string is never read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(128, 0, 128));
    label->setPalette(p);
    return label;
}

} // namespace

MainWindow::MainWindow(ProcessState &state, const Services &services, const WindowParts &parts, QWidget *parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_services(services)
    , m_transport(parts.transport)
    , m_document(parts.document)
    , m_editor(parts.editor)
    , m_formatting(parts.formatting)
{
    // A dialogs service is required. The message part is filled only after buildControls has
    // created it. The fallback announcer hangs on the status bar, which also exists only from then
    // on.
    Q_ASSERT(m_services.dialogs);
    setObjectName(QStringLiteral("MainWindow"));
    buildControls();
    m_messagePart->setText(m_document.message());
    if (!m_services.announcer)
        m_services.announcer = new common::AccessibleAnnouncer(m_statusBar);

    // Esc closes the window the way the close box does, unless a control (an open list, a dialog) takes it.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window context: Esc fires only while this window is active, so the program's other windows
    // keep their own Esc.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    connectTransport();
    connectDocument();
}

MainWindow::~MainWindow() = default;

void MainWindow::installCommands(CommandTable &commands)
{
    // Installed once. Later toolbar clicks and the stay-on-top check mark go through m_commands,
    // and installKeys needs the menus and toolbars filled first.
    Q_ASSERT(!m_commands);
    m_commands = &commands;
    commands.fillFormatToolbar(m_formatToolbar);
    commands.fillMainToolbar(m_mainToolbar);
    commands.fillMenuBar(menuBar());
    commands.installKeys(*this);

    // A name the table lacks leaves a null slot in the strip, since action returns null for it.
    m_formatStrip.bold = commands.action(QStringLiteral("toggleBold"));
    m_formatStrip.italic = commands.action(QStringLiteral("toggleItalic"));
    m_formatStrip.underline = commands.action(QStringLiteral("toggleUnderline"));
    m_formatStrip.cut = commands.action(QStringLiteral("cutEdit"));
    m_formatStrip.copy = commands.action(QStringLiteral("copyEdit"));
    m_formatStrip.paste = commands.action(QStringLiteral("pasteEdit"));
    // Formatting receives the font box, size box and colour picker set in buildControls together
    // with these six actions.
    m_formatting.attachStrip(m_formatStrip);
}

void MainWindow::buildControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    // The client's resize events reach eventFilter, which lays out the editor and status bar
    // again.
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    auto *colorPicker = new editor::ColorPicker(m_client);
    colorPicker->setObjectName(QStringLiteral("颜色选择器1"));
    colorPicker->setGeometry(219, 29, 45, 20);

    auto *fontBox = new editor::FormatComboBox(m_client);
    fontBox->setObjectName(QStringLiteral("组合框1"));
    fontBox->setEditable(true);
    // Font names typed into the box join its list in alphabetical order.
    fontBox->setInsertPolicy(QComboBox::InsertAlphabetically);
    fontBox->setGeometry(7, 29, 136, 20);
    // Click focus only, so Tab skips both boxes. The tab chain set below runs colour picker, knob,
    // editor.
    fontBox->setFocusPolicy(Qt::ClickFocus);
    fontBox->setAccessibleName(QStringLiteral("字体"));
    fontBox->setToolTip(QStringLiteral("字体"));

    auto *sizeBox = new editor::FormatComboBox(m_client);
    sizeBox->setObjectName(QStringLiteral("组合框2"));
    sizeBox->setEditable(true);
    // Typed sizes are applied but never added to the list.
    sizeBox->setInsertPolicy(QComboBox::NoInsert);
    for (const char *size :
        {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        sizeBox->addItem(QString::fromLatin1(size));
    // No size is selected at start, so the box shows empty rather than the first entry.
    sizeBox->setCurrentIndex(-1);
    sizeBox->setGeometry(150, 29, 64, 20);
    sizeBox->setFocusPolicy(Qt::ClickFocus);
    sizeBox->setAccessibleName(QStringLiteral("字号"));
    sizeBox->setToolTip(QStringLiteral("字号"));

    m_formatToolbar = flatToolbar(QStringLiteral("工具条2"), m_client);
    m_formatToolbar->setContentsMargins(0, 0, 0, 0);
    m_formatToolbar->setGeometry(269, 28, 209, 24);

    m_link = new QLabel(m_client);
    m_link->setObjectName(QStringLiteral("超级链接框3"));
    m_link->setGeometry(504, 272, 80, 24);
    // Hidden at start; the start-up update check receives it.
    m_link->hide();

    m_lengthLabel = timeLabel(QStringLiteral("总长标签"), QRect(489, 3, 50, 20), m_client);
    // A label's accessible name is its text; a screen reader reads the length and says what it is.
    m_lengthLabel->setAccessibleDescription(QStringLiteral("总长"));
    // Over the blanks after the length, within the window's first width; empty at normal speed.
    m_speedLabel = timeLabel(QStringLiteral("speedLabel"), QRect(541, 3, 45, 20), m_client);
    m_speedLabel->setAccessibleDescription(QStringLiteral("播放速度"));
    // 人声增强 is on: under the speed, in the empty end of the formatting row.
    m_voiceMarker = timeLabel(QStringLiteral("voiceMarker"), QRect(541, 30, 45, 20), m_client);
    m_voiceMarker->setText(QStringLiteral("人声"));
    m_voiceMarker->setAccessibleName(QStringLiteral("人声增强"));
    m_voiceMarker->setToolTip(QStringLiteral("人声增强"));
    // Shown and hidden afterwards by the transport's voiceEnhancedChanged signal.
    m_voiceMarker->hide();

    m_knob = new transport::KnobButton(m_client);
    m_knob->setObjectName(QStringLiteral("超级按钮1"));
    m_knob->setPicture(common::pngIcon(QStringLiteral(":/seekbar/knob.png")));
    m_knob->setGeometry(6, 56, 20, 12);
    m_knob->setAccessibleName(QStringLiteral("播放进度"));

    m_groove = new QLabel(m_client);
    m_groove->setObjectName(QStringLiteral("画板1"));
    m_groove->setPixmap(common::pngPixmap(QStringLiteral(":/seekbar/groove.png")));
    m_groove->setScaledContents(true);
    // Scaled, so the groove image stretches across the 580-pixel run under the knob.
    m_groove->setGeometry(6, 60, 580, 4);

    m_positionLabel = timeLabel(QStringLiteral("当前标签"), QRect(400, 3, 50, 20), m_client);
    m_positionLabel->setAccessibleDescription(QStringLiteral("当前"));

    buildStatusBar();

    // Created after the time labels, so it starts stacked above them; the raise calls below put
    // them back on top.
    auto *fixedLabel = new CellCaption(QStringLiteral("当前：         总长：          "), m_client);
    fixedLabel->setObjectName(QStringLiteral("标签1"));
    fixedLabel->setGeometry(361, 3, 248, 20);
    fixedLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fixedLabel->setTextFormat(Qt::PlainText);
    {
        QPalette p = fixedLabel->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        fixedLabel->setPalette(p);
    }

    // The editor is owned elsewhere and reparented into the client. A widget given a new parent is
    // hidden, hence the show.
    m_editor.setParent(m_client);
    m_editor.setObjectName(QStringLiteral("超级编辑框1"));
    m_editor.setGeometry(6, 79, 580, 241);
    m_editor.setAccessibleName(QStringLiteral("讲话稿"));
    m_editor.show();

    m_mainToolbar = flatToolbar(QStringLiteral("工具条1"), m_client);
    m_mainToolbar->setContentsMargins(1, 0, 0, 0);
    m_mainToolbar->setFont(common::songti9());
    // 2000 pixels wide, so the bar covers the top row at any window width without being resized.
    m_mainToolbar->setGeometry(0, 0, 2000, 28);

    // The toolbar spans the whole top row; the position display lies above it, the knob above its groove.
    m_mainToolbar->lower();
    fixedLabel->raise();
    m_positionLabel->raise();
    m_lengthLabel->raise();
    m_speedLabel->raise();
    m_knob->raise();

    // A closed loop of three: colour picker, knob, editor, then back to the picker.
    setTabOrder(colorPicker, m_knob);
    setTabOrder(m_knob, &m_editor);
    setTabOrder(&m_editor, colorPicker);

    // The actions of the strip are added in installCommands.
    m_formatStrip.fontBox = fontBox;
    m_formatStrip.sizeBox = sizeBox;
    m_formatStrip.colorPicker = colorPicker;
}

void MainWindow::buildStatusBar()
{
    auto *bar = new QStatusBar(m_client);
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setFont(common::songti9());
    bar->setSizeGripEnabled(true);
    m_messagePart = new StatusPart(common::pngIcon(QStringLiteral(":/status/1.png")), QStringLiteral("存盘提示"), bar);
    m_messagePart->setObjectName(QStringLiteral("状态条1_0"));
    // The message part keeps 150 pixels; the path part takes the stretch, up to 1800.
    m_messagePart->setFixedWidth(150);
    m_pathPart = new StatusPart(common::pngIcon(QStringLiteral(":/status/0.png")), QStringLiteral("存盘位置"), bar);
    m_pathPart->setObjectName(QStringLiteral("状态条1_1"));
    m_pathPart->setMaximumWidth(1800);
    bar->addWidget(m_messagePart);
    bar->addWidget(m_pathPart, 1);
    // Only the first placement. The bar is a child of the client rather than QMainWindow's status
    // bar, so onMainWindowResized moves it to the client's bottom on each resize.
    bar->setGeometry(0, InitialClientHeight - 20, InitialClientWidth, 20);
    m_statusBar = bar;
}

void MainWindow::connectTransport()
{
    transport::Transport *t = &m_transport;
    connect(t, &transport::Transport::positionShown, m_positionLabel, &QLabel::setText);
    connect(t, &transport::Transport::lengthShown, m_lengthLabel, &QLabel::setText);
    connect(t, &transport::Transport::speedShown, m_speedLabel, &QLabel::setText);
    connect(t, &transport::Transport::voiceEnhancedChanged, m_voiceMarker, &QLabel::setVisible);
    // The title becomes the caption, two spaces and the opened file's name; the first argument is
    // ignored.
    connect(t, &transport::Transport::mediaOpened, this, [this](const QString &, const QString &fileName) {
        setWindowTitle(caption() + QStringLiteral("  ") + fileName);
    });
    // Goes with the knob, so that it never watches a knob that is gone.
    m_seekBar = new transport::SeekBar(*m_knob, *m_groove, m_transport, m_knob);
    auto *marks = new transport::TimeMarkLinks(m_editor, this);
    // Clicking a time mark in the editor seeks the transport to it.
    connect(marks, &transport::TimeMarkLinks::timeMarkChosen, t, &transport::Transport::seekTo);
}

void MainWindow::connectDocument()
{
    connect(&m_document, &editor::TranscriptDocument::messageChanged, m_messagePart, &StatusPart::setText);
    connect(&m_document, &editor::TranscriptDocument::pathPartChanged, m_pathPart, &StatusPart::setText);
}

void MainWindow::placeAtCreation()
{
    // The Windows 600 × 400 outer size, centred; Qt's geometry is without the frame.
    menuBar()->ensurePolished();
    // The menu bar's hinted height is added on top of the client height, because Qt's geometry
    // counts the menu bar inside the window.
    resize(InitialClientWidth, InitialClientHeight + menuBar()->sizeHint().height());
    // Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred in the available area. For example, an area 1920 wide at x 0 and a window 600
        // wide give x = (1920 − 600) / 2 = 660.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void MainWindow::onMainWindowCreated()
{
    setWindowTitle(caption());
    m_formatting.initFormatting();
    // The built-in skin, with no password and hue, saturation and brightness passed as 0.
    applySkin(builtInSkin(), nullptr, 0, 0, 0);
    checkForUpdateAtStartup();
    registerDropTarget();
    // Sized once the skin is on, since it sets the menu bar's height; measuring earlier costs start-up time.
    placeAtCreation();
}

void MainWindow::applySkin(const QByteArray &skin, const char *password, int hue, int saturation, int brightness)
{
    attachSkin(m_state.skinEngine, skin, password, hue, saturation, brightness);
}

void MainWindow::checkForUpdateAtStartup()
{
    update::checkForUpdateAtStartup({m_state.startupFeed, m_services.fetchPage, m_services.openUrl, m_services.dialogs,
        m_link, update::FeedAddress});
}

void MainWindow::registerDropTarget()
{
    // Registers only once; a second call keeps the first target.
    if (m_dropTarget)
        return;
    m_dropTarget = new transport::DropTarget(this);
    connect(m_dropTarget, &transport::DropTarget::fileDropped, this, &MainWindow::onFileDropped);
    m_dropTarget->registerWindow(this);
}

void MainWindow::onMainToolbarClick(int index)
{
    // Before installCommands there is no table, and clicks do nothing.
    if (m_commands)
        m_commands->runMainToolbarButton(index);
}

void MainWindow::onFormatToolbarClick(int index)
{
    if (m_commands)
        m_commands->runFormatToolbarButton(index);
}

void MainWindow::onMainWindowResized()
{
    const int w = m_client->width();
    const int h = m_client->height();
    // A minimised window can report a tiny client area; the next size change restores the rule.
    m_editor.setGeometry(5, 80, qMax(0, w - 10), qMax(0, h - 105));
    // For example, a 600 × 380 client puts the editor at (5, 80), 590 × 275, and the status bar at
    // y 360, 600 wide.
    m_statusBar->setGeometry(0, h - 20, w, 20);
    // Every resize gives the keyboard focus back to the editor.
    m_editor.setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        onMainWindowResized();
    // The event is always passed on; a resize is only observed here.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // exitProgram sets m_exiting after its own save question. Any other close, by the close box or
    // Esc, asks canCloseMainWindow, and a refusal keeps the window open.
    if (m_exiting || m_document.canCloseMainWindow())
        event->accept();
    else
        event->ignore();
}

void MainWindow::exitProgram()
{
    // Cancelling leaves the program running and m_exiting unset.
    if (m_document.askToSave() == editor::SaveAnswer::Cancelled)
        return;
    // The question was asked; closing must not ask it again.
    m_exiting = true;
    close();
}

void MainWindow::onFileDropped(const QString &path)
{
    // Asked for every drop onto a modified transcript, also for a recording, which leaves the transcript alone.
    if (m_document.askToSave() == editor::SaveAnswer::Cancelled)
        return;
    // routeForPath chooses by the path alone. A Word document is not loaded; the user gets a
    // message instead.
    switch (transport::routeForPath(path)) {
    case transport::DropRoute::PlainTranscript: m_document.loadTranscript(path, editor::TextFormat::PlainText); break;
    case transport::DropRoute::RichTranscript: m_document.loadTranscript(path, editor::TextFormat::RichText); break;
    case transport::DropRoute::WordDocument:
        m_services.dialogs->message(QStringLiteral("word文件无法实现拖放，请用打开按钮打开word文件"),
            common::defaultCaption(), common::Buttons::Ok, common::Icon::None);
        break;
    case transport::DropRoute::Media: m_transport.startMedia(path); break;
    }
}

void MainWindow::toggleAlwaysOnTop()
{
    // XOR flips only the stay-on-top bit, so the one command turns it on and off.
    const Qt::WindowFlags flags = windowFlags() ^ Qt::WindowStaysOnTopHint;
    // The button never claims what the desktop does not do.
    if (flags.testFlag(Qt::WindowStaysOnTopHint)
        && !(m_services.keepsWindowsOnTop ? m_services.keepsWindowsOnTop() : common::desktopKeepsWindowsOnTop())) {
        // The action's check mark is taken back and the document shows the reason instead.
        if (m_commands)
            m_commands->action(QStringLiteral("toggleAlwaysOnTop"))->setChecked(false);
        m_document.showMessage(cannotStayOnTopMessage());
        return;
    }
    // Changed on the window as it stands. setWindowFlags would take the window down and build a new one, which
    // Qt then never counts as active again: the caret stops, and after the next menu or dialog the keyboard
    // is left on the menu bar.
    if (QWindow *handle = windowHandle()) {
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        // With no native window yet there is nothing to take down, so setWindowFlags is used.
        setWindowFlags(flags);
    }
}

void MainWindow::openDateTimeWindow()
{
    // No owner: the window is centred on the screen; the command returns once it has closed.
    editor::DateTimeWindow window(m_services.clock);
    connect(&window, &editor::DateTimeWindow::dateTimeChosen, &m_document,
        &editor::TranscriptDocument::insertChosenDateTime);
    common::execOwnerless(window);
}

void MainWindow::openVersionWindow()
{
    // No owner: the window stands on its own in the task bar, modal to the whole program.
    update::VersionWindow window({m_state.windowFeed, m_state.programEntries, m_state.extraPageAddresses},
        {m_services.fetchPage, m_services.openUrl, m_services.dialogs, {}});
    common::execOwnerless(window);
}

void MainWindow::openHelpWindow()
{
    // The help window is local; it lives only until execOwnerless returns.
    update::HelpWindow window;
    common::execOwnerless(window);
}

void MainWindow::openGoToTimeWindow()
{
    transport::goToTimeFromWindow(m_transport, this);
}

} // namespace app
