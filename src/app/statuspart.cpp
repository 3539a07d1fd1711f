#include "statuspart.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>

namespace app {

namespace {

// The image is picked for the screen's density at each paint, so it stays sharp when the scale changes while
// the program runs.
class Image : public QWidget
{
public:
    Image(const QIcon &icon, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
    {
        setFixedSize(16, 15);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

} // namespace

StatusPart::StatusPart(const QIcon &image, const QString &toolTip, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(3);
    layout->addWidget(new Image(image, this));
    layout->addWidget(m_text, 1);
    m_text->setTextFormat(Qt::PlainText);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
}

QString StatusPart::text() const
{
    return m_text->text();
}

void StatusPart::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setAccessibleName(text);
}

} // namespace app
