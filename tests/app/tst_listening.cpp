// The listening tools in the window: speed, time marks in the text, media keys.
#include "app/mainwindow.h"
#include "editor/transcriptedit.h"
#include "support/windowfixture.h"
#include "transport/transport.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace Qt::StringLiterals;

class TestListening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::initResources(); }
    void init();
    void cleanup();

    void newItemsEndTheAudioMenuAfterASeparator();
    void speedKeysWorkFromTheEditorAndShowBesideTheLength();

private:
    void openRecording(int lengthSeconds);
    QLabel *speedLabel() const { return testing::control<QLabel>(m_window, u"speedLabel"_s); }

    testing::WindowFixture m_fixture;
    app::MainWindow *m_window = nullptr;
    editor::TranscriptEdit *m_edit = nullptr;
};

void TestListening::init()
{
    QVERIFY(m_fixture.open());
    m_window = m_fixture.window();
    m_edit = &m_window->editor();
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestListening::cleanup()
{
    m_fixture.close();
}

void TestListening::openRecording(int lengthSeconds)
{
    m_fixture.player()->lengthAfterOpen = lengthSeconds;
    m_fixture.dialogs()->answerOpen(u"/录音/会议.mp3"_s);
    testing::triggerAction(m_window, u"openMedia"_s);
}

void TestListening::newItemsEndTheAudioMenuAfterASeparator()
{
    QMenu *audio = nullptr;
    for (QAction *top : m_window->menuBar()->actions()) {
        if (top->text() == u"音频(&V)"_s)
            audio = top->menu();
    }
    QVERIFY(audio);
    QStringList items;
    for (QAction *a : audio->actions())
        items.append(a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(items.mid(0, 4), (QStringList{u"打开音频"_s, u"播放/暂停"_s, u"快退5秒"_s, u"快进5秒"_s}));
    QCOMPARE(items.value(4), u"-"_s);
    QCOMPARE(items.mid(5, 3), (QStringList{u"减速"_s, u"加速"_s, u"正常速度"_s}));
}

void TestListening::speedKeysWorkFromTheEditorAndShowBesideTheLength()
{
    openRecording(120);
    QCOMPARE(speedLabel()->text(), QString());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_edit, Qt::Key_F8);
    QCOMPARE(speedLabel()->text(), u"0.6×"_s);
    QCOMPARE(m_fixture.player()->speed, 0.6);
    QTest::keyClick(m_edit, Qt::Key_F9);
    QCOMPARE(speedLabel()->text(), u"0.7×"_s);
    QCOMPARE(m_edit->toPlainText(), QString());

    // Right of the length, inside the first window width, over nothing but the caption's blanks.
    auto *length = testing::control<QLabel>(m_window, u"总长标签"_s);
    QVERIFY(speedLabel()->isVisible());
    QVERIFY(speedLabel()->geometry().left() >= length->geometry().right());
    QVERIFY(speedLabel()->geometry().right() < 594);
    QVERIFY(speedLabel()->fontMetrics().horizontalAdvance(u"2.0×"_s) <= speedLabel()->width());
    for (QWidget *other : testing::control<QWidget>(m_window, u"client"_s)->findChildren<QWidget *>(
             QString(), Qt::FindDirectChildrenOnly)) {
        if (other == speedLabel() || !other->isVisible()
            || other->objectName() == u"标签1"_s || other->objectName() == u"工具条1"_s)
            continue;
        QVERIFY2(!other->geometry().intersects(speedLabel()->geometry()), qPrintable(other->objectName()));
    }
    // The main toolbar spans the top row under the labels; its buttons end well before them.
    auto *toolbar = testing::control<QWidget>(m_window, u"工具条1"_s);
    QVERIFY(toolbar->childrenRect().right() < speedLabel()->x());

    QTest::keyClick(m_edit, Qt::Key_F9, Qt::ControlModifier);
    QCOMPARE(speedLabel()->text(), QString());
    QCOMPARE(m_fixture.player()->speed, 1.0);
}

QTEST_MAIN(TestListening)
#include "tst_listening.moc"
