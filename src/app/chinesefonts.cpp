#include "chinesefonts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QStringList>

#include <hb.h>

namespace app {

namespace {

const QString SerifFace = QStringLiteral("Noto Serif CJK SC");
const QString SansFace = QStringLiteral("Noto Sans CJK SC");

// The names saved transcripts and other programs use for the usual Chinese faces.
const char16_t *const SerifNames[] = {u"宋体", u"SimSun", u"新宋体", u"NSimSun", u"仿宋", u"FangSong", u"仿宋_GB2312",
    u"FangSong_GB2312", u"楷体", u"KaiTi", u"楷体_GB2312", u"KaiTi_GB2312", u"华文宋体", u"STSong"};
const char16_t *const SansNames[] = {u"黑体", u"SimHei", u"微软雅黑", u"Microsoft YaHei", u"华文黑体", u"STHeiti"};

} // namespace

void pinNeutralShapingLanguage()
{
    // The process is still in the C locale here, so the shaper settles on no language at all: each face then
    // draws its own forms, Simplified Chinese in the SC faces.
    hb_language_get_default();
}

void mapChineseFontNames()
{
    // A substitute is only asked for when no face of the name itself is installed.
    for (const char16_t *name : SerifNames)
        QFont::insertSubstitution(QString::fromUtf16(name), SerifFace);
    for (const char16_t *name : SansNames)
        QFont::insertSubstitution(QString::fromUtf16(name), SansFace);

    // The window's font: its Chinese from the SC face rather than from whichever CJK face the locale ranks first.
    QFont font = QApplication::font();
    const QString resolved = QFontInfo(font).family();
    for (const QString &family : {font.family(), resolved}) {
        if (!family.contains(QLatin1String("CJK")))
            QFont::insertSubstitution(family, SansFace);
    }
    font.setFamilies({font.family(), SansFace});
    QApplication::setFont(font);
}

} // namespace app
