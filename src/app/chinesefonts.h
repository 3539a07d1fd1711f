#pragma once

namespace app {

// Chinese text keeps the Simplified Chinese glyph forms under any locale. Run before the QApplication exists:
// the text shaper takes its language from the locale once, at its first use, and under a Japanese locale the
// Pan-CJK faces would then pick their Japanese forms even in the Simplified Chinese face.
void pinNeutralShapingLanguage();

// After the QApplication exists: the Windows names of the Chinese faces (宋体, SimSun, 黑体, ...) are drawn with
// the installed Simplified Chinese face of the same kind, serif or sans, while the text still names the face
// chosen; and the window's own font draws its Chinese with the Simplified Chinese sans face.
void mapChineseFontNames();

} // namespace app
