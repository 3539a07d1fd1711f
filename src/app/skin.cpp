/*
 * Loads the built-in style sheet from resources and applies it to the whole application. A
 * Fusion-based proxy style goes in first, then a palette shifted by the hue, saturation and
 * brightness arguments, and then the style sheet. The SkinEngine flags make each of these steps
 * run at most once, and attachSkin loads the style itself when it has not been loaded.
 */
#include "skin.h"

#include "common/images.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

// A plain function outside any namespace, since Q_INIT_RESOURCE cannot be expanded inside one.
static void initResourcesOnce()
{
    Q_INIT_RESOURCE(resources);
}

namespace app {

void initResources()
{
    initResourcesOnce();
}

QByteArray builtInSkin()
{
    QFile file(QStringLiteral(":/skin.qss"));
    // An empty result makes attachSkin do nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace {

QColor shifted(const QColor &c, int hue, int saturation, int brightness)
{
    // With no shift at all, the colour is returned untouched rather than rebuilt through HSL.
    if (hue == 0 && saturation == 0 && brightness == 0)
        return c;
    // Grey colours have hue -1 and get 0. For a shift from -360 to 360 the hue wraps into 0..359:
    // 200 shifted by 200 gives (200 + 200 + 360) % 360 = 40.
    const int h = c.hslHue() < 0 ? 0 : (c.hslHue() + hue + 360) % 360;
    // Saturation and lightness are clamped: a lightness of 240 raised by 30 gives 255.
    return QColor::fromHsl(
        h, qBound(0, c.hslSaturation() + saturation, 255), qBound(0, c.lightness() + brightness, 255));
}

// Fusion, with the toolbar's overflow arrows read only when one is shown. Fusion's own icons come through
// QIcon's file loading, whose format probing would load every image plugin at start-up for an arrow that a
// toolbar as wide as this window never shows.
class SkinBaseStyle : public QProxyStyle
{
public:
    SkinBaseStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
        QStringList paths;
        switch (icon) {
        case SP_ToolBarHorizontalExtensionButton: {
            const bool rtl
                = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
            for (int size : {8, 16, 32})
                paths.append(images + QStringLiteral("toolbar-ext-h-%1%2.png").arg(rtl ? u"rtl-" : u"").arg(size));
            break;
        }
        case SP_ToolBarVerticalExtensionButton:
            for (int size : {5, 10, 20})
                paths.append(images + QStringLiteral("toolbar-ext-v-%1.png").arg(size));
            break;
        default: break;
        }
        // Only the first file is checked; when it is missing, Fusion's own icon is used.
        if (!paths.isEmpty() && QFileInfo::exists(paths.constFirst()))
            return common::pngIcon(paths);
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

} // namespace

void loadSkinEngine(SkinEngine &engine)
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (engine.loaded || !application)
        return;
    // The application takes the style object and owns it from here on.
    QApplication::setStyle(new SkinBaseStyle);
    engine.loaded = true;
}

void attachSkin(
    SkinEngine &engine, const QByteArray &skin, const char *password, int hue, int saturation, int brightness)
{
    Q_UNUSED(password);
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Without a QApplication, with an empty skin, or once the skin is attached, nothing changes
    // and the engine is not loaded.
    if (!application || skin.isEmpty() || engine.attached)
        return;
    loadSkinEngine(engine);
    QPalette p = QApplication::palette();
    const auto set
        = [&](QPalette::ColorRole role, const QColor &c) { p.setColor(role, shifted(c, hue, saturation, brightness)); };
    set(QPalette::Window, QColor(0xee, 0xf1, 0xf5));
    set(QPalette::Button, QColor(0xe8, 0xec, 0xf1));
    set(QPalette::Highlight, QColor(0x3d, 0x6f, 0xa8));
    set(QPalette::Base, Qt::white);
    set(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    QApplication::setPalette(p);
    application->setStyleSheet(QString::fromUtf8(skin));
    engine.attached = true;
}

} // namespace app
